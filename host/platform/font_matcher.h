// Finds a font file on the system for a list of family names and the characters it must
// have (the platform's font configuration).
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace lumvo {

struct FontRequest {
  std::vector<std::string> families;  // in order of preference; a generic family last
  std::u32string chars;               // characters the font should have
  std::string lang;                   // a language tag when the text says one ("zh-cn"), else empty
};

struct FontFile {
  std::string path;
  int index = 0;  // the face within a collection
};

class FontMatcher {
 public:
  virtual ~FontMatcher() = default;
  virtual std::optional<FontFile> match(const FontRequest& request) = 0;
};

}  // namespace lumvo
