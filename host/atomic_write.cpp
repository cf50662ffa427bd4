// Atomic whole-file writes (see atomic_write.h).
#include "atomic_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <chrono>
#include <cstring>
#include <random>
#include <regex>

namespace lumvo {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxLinks = 40;
constexpr auto kOldTemporaryAge = std::chrono::hours(1);
const char* const kReadOnly = "目标文件为只读，未覆盖";

std::string describe(int err) { return std::strerror(err); }

// ".NAME.tmp-PID-XXXXXX": the writing process's id tells whether it can still be working.
std::string temporary_name(const std::string& target_name) {
  static const char* chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::string name = "." + target_name + ".tmp-" + std::to_string(::getpid()) + "-";
  for (int i = 0; i < 6; ++i) name += chars[random() % 62];
  return name;
}

bool process_has_ended(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

bool older_than(const fs::path& file, std::chrono::seconds age) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return false;
  return std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(st.st_mtime) > age;
}

void remove_stale_temporaries(const fs::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (is_stale_temporary(name, folder)) ::unlinkat(::dirfd(dir), name.c_str(), 0);
  }
  ::closedir(dir);
}

int write_all(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return ::fsync(fd) == 0 ? 0 : errno;
}

// Writes `bytes` into a fresh file and gives it a temporary name beside the target; the
// errno of a failure, with `name` empty, else 0. `unnamed` says how the file was made:
// without a name until complete, so that a process killed meanwhile leaves nothing.
int write_temporary(const fs::path& folder, const std::string& target_name, const std::string& bytes, mode_t mode,
                    bool unnamed, fs::path& name) {
  name.clear();
  fs::path candidate = folder / temporary_name(target_name);
  const int fd = unnamed ? ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)
                         : ::open(candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int err = write_all(fd, bytes);
  if (err == 0 && ::fchmod(fd, mode) != 0) err = errno;
  if (err == 0 && unnamed) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 8; ++attempt, candidate = folder / temporary_name(target_name)) {
      err = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
      if (err != EEXIST) break;
    }
  }
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    if (!unnamed) ::unlink(candidate.c_str());
    return err;
  }
  name = candidate;
  return 0;
}

bool unnamed_files_unsupported(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

}  // namespace

std::optional<fs::path> link_target(const fs::path& path) {
  fs::path current = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0) return current;
    target.resize(static_cast<std::size_t>(n));
    current = fs::path(target).is_absolute() ? fs::path(target) : current.parent_path() / target;
  }
  return std::nullopt;
}

bool is_stale_temporary(const std::string& name, const fs::path& folder) {
  static const std::regex ours(R"(^\..+\.tmp-(\d{1,9})-[A-Za-z0-9]{6}$)");
  static const std::regex older_version(R"(^\..+\.tmp-[A-Za-z0-9]{6}$)");
  std::smatch m;
  if (std::regex_match(name, m, ours)) return process_has_ended(std::stol(m[1].str()));
  return std::regex_match(name, older_version) && older_than(folder / name, kOldTemporaryAge);
}

std::optional<std::string> write_file_atomic(const fs::path& path, const std::string& bytes, TemporaryKind first_choice) {
  const auto target = link_target(path);
  if (!target) return describe(ELOOP);
  struct stat st {};
  const bool exists = ::stat(target->c_str(), &st) == 0;
  // Root may write anywhere, so the permission bits decide what read-only means.
  if (exists && S_ISREG(st.st_mode) &&
      ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0))
    return std::string(kReadOnly);
  const mode_t mode = exists ? (st.st_mode & 07777) : 0644;
  const fs::path folder = target->has_parent_path() ? target->parent_path() : fs::path(".");
  const std::string target_name = target->filename().string();
  remove_stale_temporaries(folder);

  fs::path temporary;
  int err = ENOTSUP;
  if (first_choice == TemporaryKind::Unnamed) err = write_temporary(folder, target_name, bytes, mode, true, temporary);
  // No unnamed files on this file system, or no way to name one (no /proc): a named one.
  if (err != 0 && (first_choice == TemporaryKind::Named || unnamed_files_unsupported(err) ||
                   (err == ENOENT && fs::is_directory(folder))))
    err = write_temporary(folder, target_name, bytes, mode, false, temporary);
  if (err == 0 && ::rename(temporary.c_str(), target->c_str()) != 0) {
    err = errno;
    ::unlink(temporary.c_str());
  }
  if (err != 0) return describe(err);
  return std::nullopt;
}

}  // namespace lumvo
