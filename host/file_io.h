// Whole-file reads and atomic whole-file writes, with the system's description of a failure.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace lumvo {

struct ReadResult {
  std::optional<std::string> bytes;  // the whole file, when it could be read
  std::string error;                 // the system's description otherwise
};

ReadResult read_whole_file(const std::filesystem::path& path);

// Replaces `path` with `bytes`: a temporary file in the same folder, flushed, then renamed
// over the target, so a crash never leaves a truncated file in its place. Returns the
// system's description of a failure, or nothing on success.
std::optional<std::string> write_file_atomic(const std::filesystem::path& path, const std::string& bytes);

// Creates the folder with its missing parents; false when it cannot be had.
bool ensure_folder(const std::filesystem::path& folder);

bool is_valid_utf8(const std::string& s);

}  // namespace lumvo
