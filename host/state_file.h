// Where the page's UI state file lives, moving a file from an older location into place
// while the current one is missing.
#pragma once
#include <filesystem>
#include <optional>

#include "platform/environment.h"

namespace lumvo {

inline constexpr const char* kStateFileName = "dir-edozev-state.json";
inline constexpr const char* kOlderFolderName = "DIREdozev";

// The folder that holds the running executable, or "." when it cannot be had.
std::filesystem::path app_dir(const Environment& env);

// The state file's path, anew at each call: the host data folder's file (created folder),
// after moving an older file of this user's there. Nothing when the user has no usable
// folder: the state is then not kept, rather than written where other users would read it.
std::optional<std::filesystem::path> state_file_path(const Environment& env);

}  // namespace lumvo
