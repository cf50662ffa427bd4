// The .ofd file association for the current user, in the XDG places: a desktop entry with
// its icon, the default and added associations in mimeapps.list, and a MIME package. The
// host reports the state from its own marker file, not from those places.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "platform/environment.h"

namespace lumvo {

inline constexpr const char* kAssocOnMessage = "已关联 .ofd 文件";
inline constexpr const char* kAssocOffMessage = "已取消 .ofd 关联";
inline constexpr const char* kNoDataFolderMessage = "无法定位用户数据目录";
inline constexpr const char* kDesktopEntryName = "lumvo.desktop";
inline constexpr const char* kOfdMimeType = "application/ofd";

struct AssociationResult {
  bool ok = false;
  std::string message;
};

// The marker file's path; empty when the configuration folder is not set.
std::filesystem::path assoc_flag_path(const Environment& env);
// The marker text; empty when there is no marker, "ofd" when it exists but cannot be read.
std::string read_assoc_marker(const Environment& env);

// Switches the association on or off. `icon_png` is installed beside the desktop entry
// when given.
AssociationResult set_association(Environment& env, bool enable, const std::optional<std::string>& icon_png);

// A desktop entry's Exec line for the executable (quoted, escaped, with the file code).
std::string desktop_exec_line(const std::string& exe);

}  // namespace lumvo
