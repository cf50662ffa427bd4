// The system's fonts through fontconfig (see fontconfig_matcher.h).
#include "platform/linux/fontconfig_matcher.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace lumvo {

namespace {

// Turns a font request into a fontconfig pattern and returns the file and face index of the
// nearest match. The owning pointers declared here free the patterns and the character set on
// every way out of match, which fills the pattern, completes it, searches, and then reads the
// result.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { if (p) Free(p); }
};
using Pattern = std::unique_ptr<FcPattern, Deleter<FcPattern, FcPatternDestroy>>;
using CharSet = std::unique_ptr<FcCharSet, Deleter<FcCharSet, FcCharSetDestroy>>;

}  // namespace

std::optional<FontFile> FontconfigMatcher::match(const FontRequest& request) {
  if (!FcInit()) return std::nullopt;
  Pattern pattern(FcPatternCreate());
  for (const auto& family : request.families)
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (!request.lang.empty()) FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(request.lang.c_str()));
  CharSet chars(FcCharSetCreate());
  for (const char32_t c : request.chars) FcCharSetAddChar(chars.get(), c);
  if (!request.chars.empty()) FcPatternAddCharSet(pattern.get(), FC_CHARSET, chars.get());
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // Both substitutions must run before FcFontMatch: first the configuration's rules, then defaults
  // for whatever is still unset.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern found(FcFontMatch(nullptr, pattern.get(), &result));
  // A match is only the nearest font: it may be of another family or lack some of the characters.
  if (!found || result != FcResultMatch) return std::nullopt;
  FcChar8* file = nullptr;
  if (FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
  int index = 0;
  FcPatternGetInteger(found.get(), FC_INDEX, 0, &index);
  // file points into the found pattern, so the path is copied into the FontFile before that
  // pattern is freed.
  return FontFile{reinterpret_cast<const char*>(file), index};
}

}  // namespace lumvo
