// The system's fonts through fontconfig: a Chinese family that is not installed still gets
// a scalable font that has the characters asked for.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include "platform/linux/fontconfig_matcher.h"
#include "system_fonts.h"

namespace lumvo {
namespace {

bool has_chars(const FontFile& font, const std::u32string& chars) {
  int count = 0;
  FcBlanks* blanks = nullptr;
  FcPattern* face = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(font.path.c_str()), font.index, blanks, &count);
  if (!face) return false;
  FcCharSet* set = nullptr;
  bool all = FcPatternGetCharSet(face, FC_CHARSET, 0, &set) == FcResultMatch;
  for (const char32_t c : chars) all = all && FcCharSetHasChar(set, c);
  FcPatternDestroy(face);
  return all;
}

TEST(FontconfigMatcher, FindsAFaceWithTheCharactersOfAMissingChineseFamily) {
  FontconfigMatcher fonts;
  for (const char* family : {"宋体", "黑体", "楷体"}) {
    const auto request = font_request(family, "重庆增值税电子普通发票");
    const auto found = fonts.match(request);
    ASSERT_TRUE(found) << family;
    EXPECT_TRUE(has_chars(*found, request.chars)) << family << " → " << found->path << "#" << found->index;
  }
}

}  // namespace
}  // namespace lumvo
