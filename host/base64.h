// A tolerant Base64 decoder: bytes outside the standard alphabet are skipped, trailing
// bits that do not make a whole byte are dropped, and it never fails.
#pragma once
#include <string>
#include <string_view>

namespace lumvo {

std::string decode_base64_tolerant(std::string_view text);

}  // namespace lumvo
