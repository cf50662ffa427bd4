// The host's folders (see data_folder.h).
#include "data_folder.h"

#include <sstream>

#include "file_io.h"

namespace lumvo {

namespace {

std::optional<std::filesystem::path> xdg_folder(const Environment& env, const char* var, const char* under_home) {
  // An empty variable counts as unset: with XDG_CONFIG_HOME="" and HOME=/home/u, config_home gives
  // /home/u/.config instead of an empty path.
  if (auto v = env.get(var); v && !v->empty()) return std::filesystem::path(*v);
  if (auto home = env.get("HOME"); home && !home->empty()) return std::filesystem::path(*home) / under_home;
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> config_home(const Environment& env) {
  return xdg_folder(env, "XDG_CONFIG_HOME", ".config");
}

std::optional<std::filesystem::path> data_home(const Environment& env) {
  return xdg_folder(env, "XDG_DATA_HOME", ".local/share");
}

std::vector<std::filesystem::path> data_dirs(const Environment& env) {
  auto v = env.get("XDG_DATA_DIRS");
  std::istringstream list(v && !v->empty() ? *v : "/usr/local/share:/usr/share");
  std::vector<std::filesystem::path> dirs;
  // Order is kept, and empty pieces are dropped, so "/a::/b:" gives /a and /b. A value of ":"
  // alone gives no folders, because the default applies only to an unset or empty variable.
  for (std::string dir; std::getline(list, dir, ':');)
    if (!dir.empty()) dirs.emplace_back(dir);
  return dirs;
}

std::optional<std::filesystem::path> host_data_folder(const Environment& env) {
  auto base = config_home(env);
  if (!base) return std::nullopt;
  return *base / kProductName;
}

std::optional<std::filesystem::path> ensure_host_data_folder(const Environment& env) {
  auto folder = host_data_folder(env);
  // The order of the test matters: the folder is dereferenced only once it is known to hold a
  // path.
  if (!folder || !ensure_folder(*folder)) return std::nullopt;
  return folder;
}

}  // namespace lumvo
