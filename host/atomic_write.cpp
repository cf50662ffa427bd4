// Atomic whole-file writes (see atomic_write.h).
#include "atomic_write.h"
#include "system_messages.h"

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
#include <utility>

namespace lumvo {

namespace fs = std::filesystem;

namespace {

// link_target follows up to this many links: a chain of 40 still resolves, and with 41 it gives
// nothing.
constexpr int kMaxLinks = 40;
constexpr auto kOldTemporaryAge = std::chrono::hours(1);
const char* const kReadOnly = "目标文件为只读，未覆盖";

std::string describe(int err) { return describe_errno(err); }

// ".NAME.tmp-PID-XXXXXX": the writing process's id tells whether it can still be working.
std::string temporary_name(const std::string& target_name) {
  static const char* chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::string name = "." + target_name + ".tmp-" + std::to_string(::getpid()) + "-";
  for (int i = 0; i < 6; ++i) name += chars[random() % 62];
  return name;
}

// Signal 0 only probes. ESRCH means that no such process exists, while EPERM means that it does
// but belongs to someone else. Zero and negative ids would address process groups, hence the first
// test.
bool process_has_ended(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

bool older_than(const fs::path& file, std::chrono::seconds age) {
  struct stat st {};
  // A file that can't be examined counts as not old, so it is kept.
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

int write_all(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // write may accept fewer bytes than asked, so the loop goes on from where it stopped.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

// File systems without O_TMPFILE answer EOPNOTSUPP, and kernels that don't know the flag may
// answer EISDIR. Other errors, such as a full disk, are reported without trying a named file.
bool unnamed_files_unsupported(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

}  // namespace

std::optional<fs::path> link_target(const fs::path& path) {
  fs::path current = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    // Some links, such as those under /proc, report a size of 0, so a full-length buffer is used
    // for them.
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0) return current;
    target.resize(static_cast<std::size_t>(n));
    // A relative target counts from the link's own folder: /a/b/link pointing to ../c gives
    // /a/b/../c.
    current = fs::path(target).is_absolute() ? fs::path(target) : current.parent_path() / target;
  }
  return std::nullopt;
}

bool is_stale_temporary(const std::string& name, const fs::path& folder) {
  // At most nine digits keeps the id within the range of stol and pid_t. ".a.ofd.tmp-4321-Ab3dE9"
  // is stale once process 4321 has ended; names without an id are judged by age.
  static const std::regex ours(R"(^\..+\.tmp-(\d{1,9})-[A-Za-z0-9]{6}$)");
  static const std::regex older_version(R"(^\..+\.tmp-[A-Za-z0-9]{6}$)");
  std::smatch m;
  if (std::regex_match(name, m, ours)) return process_has_ended(std::stol(m[1].str()));
  return std::regex_match(name, older_version) && older_than(folder / name, kOldTemporaryAge);
}

StreamedFile::~StreamedFile() { abort(); }

std::optional<std::string> StreamedFile::open(const fs::path& path, TemporaryKind first_choice) {
  // Reopening an object drops its unfinished temporary first.
  abort();
  const auto target = link_target(path);
  if (!target) return describe(ELOOP);
  struct stat st {};
  const bool exists = ::stat(target->c_str(), &st) == 0;
  // Root may write anywhere, so the permission bits decide what read-only means.
  if (exists && S_ISREG(st.st_mode) &&
      ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0))
    return std::string(kReadOnly);
  // An existing target passes on its permission bits, set-id and sticky bits included; a new file
  // gets 0644. put_in_place applies them at the end.
  mode_ = exists ? (st.st_mode & 07777) : 0644;
  target_ = *target;
  const fs::path folder = target->has_parent_path() ? target->parent_path() : fs::path(".");
  remove_stale_temporaries(folder);

  int err = ENOTSUP;
  if (first_choice == TemporaryKind::Unnamed) {
    // The temporary must be in the target's folder, since linkat and rename don't work across file
    // systems. Mode 0600 keeps the content from other users until it is complete.
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    err = fd_ < 0 ? errno : 0;
  }
  // No unnamed files on this file system: a named one, removed by abort() or, after a
  // crash, by the next write in this folder.
  if (fd_ < 0 && (first_choice == TemporaryKind::Named || unnamed_files_unsupported(err) ||
                  (err == ENOENT && fs::is_directory(folder)))) {
    temporary_ = folder / temporary_name(target->filename().string());
    // O_EXCL makes a name that is already taken an error, so another file is never overwritten.
    fd_ = ::open(temporary_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    err = fd_ < 0 ? errno : 0;
    // Without this, abort() would delete a file that this object didn't create.
    if (fd_ < 0) temporary_.clear();
  }
  if (fd_ < 0) return describe(err);
  return std::nullopt;
}

std::optional<std::string> StreamedFile::write(std::string_view bytes) {
  if (fd_ < 0) return describe(EBADF);
  if (const int err = write_all(fd_, bytes)) return describe(err);
  return std::nullopt;
}

// Flushes the file, names it beside the target if it has no name yet, and renames it.
int StreamedFile::put_in_place() {
  // The data must reach the disk before the rename, or a crash could leave the target's name on
  // incomplete content. fchmod is used because, unlike the mode given to open, it isn't reduced by
  // the umask.
  if (::fsync(fd_) != 0 || ::fchmod(fd_, mode_) != 0) return errno;
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  if (temporary_.empty()) {
    // Linking through /proc gives the open file a name. linkat can't replace an existing file, so
    // it gets a temporary name first and is then renamed; a name already taken is retried, eight
    // attempts in all.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    int err = EEXIST;
    for (int attempt = 0; attempt < 8 && err == EEXIST; ++attempt) {
      temporary_ = folder / temporary_name(target_.filename().string());
      err = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    }
    if (err != 0) {
      temporary_.clear();
      return err;
    }
  }
  // fd_ becomes -1 even if close fails, so abort() can't close a number that may have been reused.
  // close is checked because it can report a delayed write error.
  const int closed = ::close(std::exchange(fd_, -1));
  if (closed != 0) return errno;
  return ::rename(temporary_.c_str(), target_.c_str()) == 0 ? 0 : errno;
}

std::optional<std::string> StreamedFile::commit() {
  if (fd_ < 0) return describe(EBADF);
  const int err = put_in_place();
  // After the rename the temporary name is gone, so abort() must not unlink it. After a failure
  // the name is kept, and abort() removes the file.
  if (err == 0) temporary_.clear();
  abort();
  if (err != 0) return describe(err);
  return std::nullopt;
}

// May be called repeatedly and in any state: open, commit and the destructor all rely on it.
void StreamedFile::abort() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

// An early return needs no cleanup, since the destructor of file removes the temporary.
std::optional<std::string> write_file_atomic(const fs::path& path, const std::string& bytes, TemporaryKind first_choice) {
  StreamedFile file;
  if (auto err = file.open(path, first_choice)) return err;
  if (auto err = file.write(bytes)) return err;
  return file.commit();
}

}  // namespace lumvo
