// Atomic whole-file writes: the new content is written aside, flushed, then put in the
// target's place with one rename, so the target is always either the old or the new file.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace lumvo {

enum class TemporaryKind {
  Unnamed,  // a file without a name until it is complete (O_TMPFILE), where the file system allows
  Named,    // a hidden named file beside the target
};

// Replaces `path` with `bytes` and returns a description of a failure, or nothing.
// A symbolic link is followed: its target is replaced and the link stays. A read-only
// target is refused and kept. The new file keeps the old one's permissions. A killed
// write leaves no temporary behind where an unnamed file could be used; named ones left
// by a process of this program that has ended are removed by the next write in the folder.
std::optional<std::string> write_file_atomic(const std::filesystem::path& path, const std::string& bytes,
                                             TemporaryKind first_choice = TemporaryKind::Unnamed);

// A file written in pieces that takes the target's place only when committed, with the
// same rules as write_file_atomic. Until then the new content lives in a temporary in the
// target's folder (unnamed where the file system allows, so even a killed process leaves
// nothing); abort(), or the object's end, removes it and the target stays as it was.
class StreamedFile {
 public:
  StreamedFile() = default;
  StreamedFile(const StreamedFile&) = delete;
  StreamedFile& operator=(const StreamedFile&) = delete;
  ~StreamedFile();

  // Each returns a description of a failure, or nothing.
  std::optional<std::string> open(const std::filesystem::path& path, TemporaryKind first_choice = TemporaryKind::Unnamed);
  std::optional<std::string> write(std::string_view bytes);
  std::optional<std::string> commit();  // the file is closed afterwards, whatever the outcome
  void abort();

  // The file that a commit replaces (links followed).
  const std::filesystem::path& target() const { return target_; }

 private:
  int put_in_place();

  int fd_ = -1;
  mode_t mode_ = 0644;
  std::filesystem::path target_;
  std::filesystem::path temporary_;  // empty while the file has no name
};

// The path that a write to `path` replaces: `path` with its symbolic links followed (the
// last one may name a file that does not exist yet); nothing for a loop of links.
std::optional<std::filesystem::path> link_target(const std::filesystem::path& path);

// Whether `name` (a file name) is one of this program's temporaries left by a process that
// has ended, or by an older version of the program more than an hour ago.
bool is_stale_temporary(const std::string& name, const std::filesystem::path& folder);

}  // namespace lumvo
