// Stand-in fonts for a document's missing ones: what is asked of the system, and the answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "system_fonts.h"

namespace lumvo {
namespace {

using nlohmann::json;

// Checks the request built for a missing font and the command that turns a matcher's reply into
// JSON or an error. RecordingMatcher returns whatever answer the test has set, so the command's
// checks on the file run without the fonts installed on the machine.
struct RecordingMatcher : FontMatcher {
  std::optional<FontFile> answer;
  std::vector<FontRequest> asked;
  std::optional<FontFile> match(const FontRequest& request) override {
    asked.push_back(request);
    return answer;
  }
};

TEST(SystemFonts, RequestsNameTheFamilyItsOtherNameAndItsKind) {
  struct Case {
    std::string family, text;
    std::vector<std::string> families;
    std::string lang;
  };
  // Families run from the exact name through a known other name to a generic kind. A generic name
  // that was asked for directly is not added twice.
  const std::vector<Case> cases{
      {"宋体", "发票", {"宋体", "SimSun", "serif"}, "zh-cn"},
      {"黑体", "合计", {"黑体", "SimHei", "sans-serif"}, "zh-cn"},
      {"Courier New", "050001", {"Courier New", "monospace"}, ""},
      {"方正小标宋简体", "标题", {"方正小标宋简体", "serif"}, "zh-cn"},
      {"sans-serif", "a", {"sans-serif"}, ""},
      {"", "", {"serif"}, ""},
  };
  for (const auto& c : cases) {
    const auto r = font_request(c.family, c.text);
    EXPECT_EQ(r.families, c.families) << c.family;
    EXPECT_EQ(r.lang, c.lang) << c.family;
  }
}

TEST(SystemFonts, CharactersAreDistinctBoundedAndSurviveBrokenUtf8) {
  EXPECT_EQ(font_request("", "金额金额 318.00").chars, U"金额 318.0");
  // The literal is split because b is a hexadecimal digit and would otherwise extend the escape
  // before it.
  EXPECT_EQ(font_request("", "a\xe9\x87" "b").chars, U"a\u00e9\u0087b") << "a cut sequence counts byte by byte";
  std::string many;
  // Builds twice as many distinct characters as a request may hold, each as three UTF-8 bytes:
  // 0x4e00 becomes e4 b8 80. Distinct ones are needed, since repeats would be dropped before the
  // limit is reached.
  for (char32_t c = 0x4e00; c < 0x4e00 + 2 * kFontRequestChars; ++c) {
    many += static_cast<char>(0xe0 | (c >> 12));
    many += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    many += static_cast<char>(0x80 | (c & 0x3f));
  }
  EXPECT_EQ(font_request("", many).chars.size(), kFontRequestChars);
}

TEST(SystemFonts, TheCommandNamesAFileThatIsThereOrSaysWhyNot) {
  const auto dir = std::filesystem::temp_directory_path() / "lumvo-system-fonts-test";
  std::filesystem::create_directories(dir);
  const auto font = (dir / "face.ttc").string();
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // command looks for it.
  std::ofstream(font) << "font";
  RecordingMatcher fonts;

  fonts.answer = FontFile{font, 2};
  const auto found = system_font_command(&fonts, "宋体", "发票");
  ASSERT_EQ(found.kind, CommandOutcome::Kind::Value);
  EXPECT_EQ(found.value, (json{{"path", font}, {"index", 2}}));

  fonts.answer = FontFile{(dir / "gone.ttf").string(), 0};
  EXPECT_EQ(system_font_command(&fonts, "宋体", "发票").error, "找不到可用的系统字体：宋体");
  fonts.answer = FontFile{dir.string(), 0};
  EXPECT_EQ(system_font_command(&fonts, "", "x").error, "找不到可用的系统字体：（未指定）") << "a folder is no font";
  fonts.answer.reset();
  EXPECT_EQ(system_font_command(&fonts, "黑体", "x").kind, CommandOutcome::Kind::Error);
  EXPECT_EQ(system_font_command(nullptr, "黑体", "x").error, "系统字体不可用");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lumvo
