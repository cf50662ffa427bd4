// Fonts of the system standing in for a document's fonts that are not embedded: the page
// asks for a family and the characters to draw, and gets the file and face to embed.
#pragma once
#include <string>

#include "command_table.h"
#include "platform/font_matcher.h"

namespace lumvo {

// The characters a request asks for at most; the rest of a long text is not looked at.
inline constexpr std::size_t kFontRequestChars = 512;

// What to ask the system for: the family, names the system may know it by, a generic
// family; the text's distinct characters; "zh-cn" when it holds Chinese characters.
FontRequest font_request(const std::string& family, const std::string& text);

// The command's answer: {"path", "index"} of the font found, or an error text.
CommandOutcome system_font_command(FontMatcher* fonts, const std::string& family, const std::string& text);

}  // namespace lumvo
