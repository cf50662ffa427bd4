// Fonts of the system standing in for a document's fonts (see system_fonts.h).
#include "system_fonts.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

namespace lumvo {

namespace {

// Turns a document's font family and text into a request for the system's font matcher, and the
// matcher's answer into a command result. system_font_command builds the request with
// font_request, which looks the family up in kAliases and gathers the distinct characters that
// code_points decodes. Candidates run from the document's own name through a Latin name to a
// generic kind, so the families list ends in a generic name even for an unknown family. No state
// is kept between calls.
struct Alias {
  std::string_view name;
  std::string_view latin;    // the name the system may know the family by, or empty
  std::string_view generic;
};

// Family names documents use, the names fonts of those families carry, and their kind.
constexpr std::array kAliases{
    Alias{"宋体", "SimSun", "serif"},        Alias{"新宋体", "NSimSun", "serif"},
    Alias{"仿宋", "FangSong", "serif"},      Alias{"仿宋_GB2312", "FangSong_GB2312", "serif"},
    Alias{"楷体", "KaiTi", "serif"},         Alias{"楷体_GB2312", "KaiTi_GB2312", "serif"},
    Alias{"黑体", "SimHei", "sans-serif"},   Alias{"微软雅黑", "Microsoft YaHei", "sans-serif"},
    Alias{"等线", "DengXian", "sans-serif"}, Alias{"SimSun", "", "serif"},
    Alias{"SimHei", "", "sans-serif"},       Alias{"KaiTi", "", "serif"},
    Alias{"FangSong", "", "serif"},          Alias{"Times New Roman", "", "serif"},
    Alias{"Arial", "", "sans-serif"},        Alias{"Helvetica", "", "sans-serif"},
    Alias{"Calibri", "", "sans-serif"},      Alias{"Courier New", "", "monospace"},
    Alias{"Courier", "", "monospace"},
};
constexpr std::array<std::string_view, 4> kGeneric{"serif", "sans-serif", "monospace", "cursive"};

// Code points of UTF-8 text; a malformed byte counts as itself, never as the end.
std::u32string code_points(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int extra = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc0 ? 1 : 0;
    // The shift leaves just the payload bits of the lead byte. For E4 BD A0, extra is 2 and the
    // mask 0x0f, so cp goes 0x4, 0x13d, 0x4f60.
    char32_t cp = extra ? (b & (0x3f >> extra)) : b;
    std::size_t k = 1;
    for (; k <= static_cast<std::size_t>(extra) && i + k < text.size(); ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xc0) != 0x80) break;
      cp = (cp << 6) | (c & 0x3f);
    }
    // A sequence cut short by the end or by a non-continuation byte yields its lead byte alone.
    // Stepping by one lets the bytes after it be decoded afresh.
    if (k != static_cast<std::size_t>(extra) + 1) {
      cp = b;
      k = 1;
    }
    out.push_back(cp);
    i += k;
  }
  return out;
}

bool is_cjk(char32_t c) {
  return (c >= 0x4e00 && c <= 0x9fff) || (c >= 0x3400 && c <= 0x4dbf) || (c >= 0x3000 && c <= 0x303f) ||
         (c >= 0xff00 && c <= 0xffef) || (c >= 0x20000 && c <= 0x2ffff);
}

}  // namespace

FontRequest font_request(const std::string& family, const std::string& text) {
  FontRequest request;
  std::string_view generic = "serif";
  if (std::find(kGeneric.begin(), kGeneric.end(), family) != kGeneric.end()) {
    generic = family;
  } else if (!family.empty()) {
    request.families.push_back(family);
    // The match is exact and case-sensitive; a name without a row keeps the generic "serif".
    const auto alias = std::find_if(kAliases.begin(), kAliases.end(), [&](const Alias& a) { return a.name == family; });
    if (alias != kAliases.end()) {
      if (!alias->latin.empty()) request.families.emplace_back(alias->latin);
      generic = alias->generic;
    }
  }
  request.families.emplace_back(generic);
  for (const char32_t c : code_points(text)) {
    // Characters past the limit do not influence lang either, since the loop ends before looking
    // at them.
    if (request.chars.size() >= kFontRequestChars) break;
    if (c < 0x20 || request.chars.find(c) != std::u32string::npos) continue;
    request.chars.push_back(c);
    if (is_cjk(c)) request.lang = "zh-cn";
  }
  return request;
}

CommandOutcome system_font_command(FontMatcher* fonts, const std::string& family, const std::string& text) {
  if (!fonts) return CommandOutcome::failure("系统字体不可用");
  const auto found = fonts->match(font_request(family, text));
  std::error_code ec;
  // The error_code overload reports a missing path as "not a regular file" instead of throwing.
  if (!found || !std::filesystem::is_regular_file(found->path, ec))
    return CommandOutcome::failure("找不到可用的系统字体：" + (family.empty() ? std::string("（未指定）") : family));
  return CommandOutcome::of({{"path", found->path}, {"index", found->index}});
}

}  // namespace lumvo
