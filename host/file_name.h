// The last component of a path written with "\" or "/" separators.
#pragma once
#include <string>

namespace lumvo {

// The last normal component ("b.ofd" for C:\a\b.ofd); `path` unchanged when there is none
// (a root, a drive, a path ending in ".."), or when it is not valid UTF-8.
std::string file_name_of(const std::string& path);

}  // namespace lumvo
