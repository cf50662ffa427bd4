// The UI state file's location (see state_file.h).
#include "state_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include "data_folder.h"
#include "file_io.h"

namespace lumvo {

namespace fs = std::filesystem;

fs::path app_dir(const Environment& env) {
  const auto exe = env.executable_path();
  if (!exe.path) return ".";
  const fs::path parent = fs::path(*exe.path).parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

namespace {

// A file this user owns and no one else may change: another user's file is never adopted.
bool owned_by_user(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
         !(st.st_mode & (S_IWGRP | S_IWOTH));
}

// Copies through a temporary file, so an interrupted move never leaves half a file.
bool copy_into_place(const fs::path& from, const fs::path& to) {
  if (!owned_by_user(from)) return false;
  const ReadResult read = read_whole_file(from);
  return read.bytes && !write_file_atomic(to, *read.bytes);
}

}  // namespace

std::optional<fs::path> state_file_path(const Environment& env) {
  const fs::path legacy = app_dir(env) / kStateFileName;
  const auto folder = ensure_host_data_folder(env);
  if (!folder) return std::nullopt;
  const fs::path current = *folder / kStateFileName;
  std::error_code ec;
  if (fs::exists(current, ec)) return current;

  const fs::path older_folder = folder->parent_path() / kOlderFolderName;
  const fs::path old = older_folder / kStateFileName;
  if (fs::exists(old, ec) && copy_into_place(old, current)) {
    fs::remove_all(older_folder, ec);
    return current;
  }
  if (fs::exists(legacy, ec) && copy_into_place(legacy, current)) fs::remove(legacy, ec);
  return current;
}

}  // namespace lumvo
