// Checking every signature of an OFD file. Needs no window: the package is read from its
// bytes, the checks are done with OpenSSL.
#pragma once
#include <string>
#include <vector>

#include "report.h"

namespace lumvo::signatures {

// `roots`: trusted root certificates (DER); with none, the chain is reported as not checked.
DocumentReport verify_package(std::string bytes, const std::vector<std::string>& roots);

// Reads the file, then verify_package; an unreadable file gives a report with `error` set.
DocumentReport verify_file(const std::string& path, const std::vector<std::string>& roots);

}  // namespace lumvo::signatures
