// The system's light or dark preference, decided from what the desktop says: the settings
// portal's color-scheme first (1 prefers dark, 2 prefers light, 0 says nothing), else the
// toolkit's prefer-dark setting and the name of its theme.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/window.h"

namespace lumvo {

Theme decide_theme(std::optional<std::uint32_t> portal_color_scheme, bool toolkit_prefers_dark,
                   const std::string& toolkit_theme_name);

}  // namespace lumvo
