// What the host does on its own around the window: the set-up step before the window is
// first shown, a later launch's hand-over, and the association mode of the command line.
#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app_identity.h"
#include "pending_files.h"
#include "platform/environment.h"
#include "platform/window.h"
#include "window_state.h"

namespace lumvo {

inline constexpr Rgba kDarkBackground{kDarkBackgroundRgb[0], kDarkBackgroundRgb[1], kDarkBackgroundRgb[2], 255};
inline constexpr Rgba kLightBackground{kLightBackgroundRgb[0], kLightBackgroundRgb[1], kLightBackgroundRgb[2], 255};

// The background for the saved theme (the state file's `theme` member), else for the
// window's own theme; dark when that is unknown too.
Rgba background_for(const std::optional<std::string>& state_text, Window& window);

// Colour, restored geometry, first save, show and focus: once, before the window is seen.
void run_setup(Window& window, WindowStateMemory& geometry, const Environment& env);

using EmitEvent = std::function<void(const std::string& event, const nlohmann::json& payload)>;

// `path` made absolute against the folder `cwd` (as it stands, when it is absolute already or
// no folder is known).
std::string absolute_against(const std::string& path, const std::string& cwd);

// A later launch handed over its command line: bring the window forward and pass the
// document on, made absolute against the launch's own folder, both into the pending list
// and as an open-file event.
void on_second_instance(Window* window, PendingFiles& pending, const EmitEvent& emit,
                        const std::vector<std::string>& argv, const std::string& cwd);

// The association mode: switch or report, write the result file, print; the exit code.
int run_assoc_mode(const std::vector<std::string>& argv, Environment& env, std::ostream& out,
                   const std::optional<std::string>& icon_png);

}  // namespace lumvo
