// The system's fonts through fontconfig.
#pragma once
#include "platform/font_matcher.h"

namespace lumvo {

class FontconfigMatcher : public FontMatcher {
 public:
  std::optional<FontFile> match(const FontRequest& request) override;
};

}  // namespace lumvo
