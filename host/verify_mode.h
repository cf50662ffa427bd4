// `lumvo --verify FILE…`: checks every signature of each file and prints a table (or JSON),
// without a display. Exit status: 0 when every signature holds, 1 when one does not, 2 when
// a file cannot be read.
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace lumvo {

int run_verify_mode(const std::vector<std::string>& files, bool json, const std::vector<std::string>& roots,
                    std::ostream& out);

}  // namespace lumvo
