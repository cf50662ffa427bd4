// The system's light or dark preference: the settings portal first, then the toolkit.
#include <gtest/gtest.h>

#include "theme_preference.h"

namespace lumvo {
namespace {

TEST(ThemePreference, ThePortalDecidesWhenItHasAPreferenceElseTheToolkit) {
  const struct {
    std::optional<std::uint32_t> portal;
    bool prefers_dark;
    const char* name;
    Theme expected;
  } cases[] = {
      {1, false, "Adwaita", Theme::Dark},
      {2, true, "Adwaita-dark", Theme::Light},  // the portal's explicit light wins
      {0, false, "Adwaita", Theme::Light},       // no preference: the toolkit
      {0, true, "Adwaita", Theme::Dark},
      {std::nullopt, false, "Adwaita-dark", Theme::Dark},
      {std::nullopt, false, "Yaru-Dark", Theme::Dark},
      {std::nullopt, false, "Adwaita:dark", Theme::Dark},
      {std::nullopt, false, "Darkness", Theme::Light},
      {std::nullopt, false, "", Theme::Light},
      {7, false, "HighContrast", Theme::Light},  // an unknown value says nothing
  };
  for (const auto& c : cases)
    EXPECT_EQ(decide_theme(c.portal, c.prefers_dark, c.name), c.expected)
        << (c.portal ? std::to_string(*c.portal) : "none") << " " << c.prefers_dark << " " << c.name;
}

}  // namespace
}  // namespace lumvo
