// A random text of 64 hexadecimal digits from the system's secure random source, for
// names that must not be guessed (the bytes of read_file, the bridge's key).
#pragma once
#include <string>

namespace lumvo {

std::string random_token();

}  // namespace lumvo
