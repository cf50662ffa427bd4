// Whole-file reads and atomic whole-file writes, with a description of a failure.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "atomic_write.h"

namespace lumvo {

struct ReadResult {
  std::optional<std::string> bytes;  // the whole file, when it could be read
  std::string error;                 // why not otherwise: the system's description, or ours
};

// What the host's own small files (state, geometry, marker, mimeapps.list) may weigh.
inline constexpr std::uint64_t kSmallFileLimit = 16ull << 20;

// Reads a regular file of at most `limit` bytes. Anything else (a FIFO, a device, a
// folder) is refused without waiting on it, and so is a larger file, before its bytes are
// read; a file that grows past the limit while being read is refused too.
ReadResult read_whole_file(const std::filesystem::path& path, std::uint64_t limit = kSmallFileLimit);

// Creates the folder with its missing parents; false when it cannot be had.
bool ensure_folder(const std::filesystem::path& folder);

bool is_valid_utf8(const std::string& s);

}  // namespace lumvo
