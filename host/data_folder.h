// Where the host keeps its files: the user's configuration folder ($XDG_CONFIG_HOME, else
// $HOME/.config) joined with the product name.
#pragma once
#include <filesystem>
#include <optional>
#include <vector>

#include "app_identity.h"
#include "platform/environment.h"

namespace lumvo {

inline constexpr const char* kProductName = "Lumvo";
inline constexpr const char* kAppIdentifier = "com.brivan.ofdviewer";

// The user's configuration folder; nothing when neither variable is set.
std::optional<std::filesystem::path> config_home(const Environment& env);
// The user's data folder ($XDG_DATA_HOME, else $HOME/.local/share).
std::optional<std::filesystem::path> data_home(const Environment& env);
// The system's data folders ($XDG_DATA_DIRS, else /usr/local/share and /usr/share), in order.
std::vector<std::filesystem::path> data_dirs(const Environment& env);
// The host data folder (not created).
std::optional<std::filesystem::path> host_data_folder(const Environment& env);
// The host data folder, created with its parents; nothing when unset or not creatable.
std::optional<std::filesystem::path> ensure_host_data_folder(const Environment& env);

}  // namespace lumvo
