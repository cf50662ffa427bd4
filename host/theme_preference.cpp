// The system's light or dark preference (see theme_preference.h).
#include "theme_preference.h"

#include <algorithm>
#include <cctype>

namespace lumvo {

namespace {

// "Adwaita-dark", "Yaru-Dark", "Adwaita:dark": the theme's dark variant.
bool names_dark_variant(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name.ends_with("-dark") || name.ends_with(":dark");
}

}  // namespace

Theme decide_theme(std::optional<std::uint32_t> portal_color_scheme, bool toolkit_prefers_dark,
                   const std::string& toolkit_theme_name) {
  if (portal_color_scheme == 1u) return Theme::Dark;
  if (portal_color_scheme == 2u) return Theme::Light;
  return toolkit_prefers_dark || names_dark_variant(toolkit_theme_name) ? Theme::Dark : Theme::Light;
}

}  // namespace lumvo
