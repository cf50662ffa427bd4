// Whole-file reads and small file helpers (see file_io.h).
#include "file_io.h"
#include "system_messages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumvo {

namespace {

std::string describe(int err) { return describe_errno(err); }

// Rounds up, so a file one byte over a 16 MB limit is reported as 17 MB and not as the limit
// itself.
std::string megabytes(std::uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB"; }

std::string too_large(std::uint64_t size, std::uint64_t limit) {
  return "文件过大：" + megabytes(size) + "，上限为 " + megabytes(limit);
}

}  // namespace

ReadResult read_whole_file(const std::filesystem::path& path, std::uint64_t limit) {
  // Non-blocking, so that opening a FIFO with no writer returns at once (and is refused).
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {std::nullopt, describe(errno)};
  // Every failure after the open goes through here, so the descriptor is closed once. Callers
  // build the text from errno before the call, so close() cannot change the reported error.
  const auto fail = [fd](std::string why) {
    ::close(fd);
    return ReadResult{std::nullopt, std::move(why)};
  };
  struct stat st {};
  // Asks the open descriptor, not the path, so the checks below concern the very file that is read
  // even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) return fail(describe(errno));
  if (S_ISDIR(st.st_mode)) return fail(describe(EISDIR));
  if (!S_ISREG(st.st_mode)) return fail("不是普通文件");
  if (static_cast<std::uint64_t>(st.st_size) > limit) return fail(too_large(static_cast<std::uint64_t>(st.st_size), limit));
  std::string data;
  data.reserve(static_cast<std::size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(describe(errno));
    }
    data.append(buf, static_cast<std::size_t>(n));
    // The size checked above may be out of date by now, so the limit is checked again after each
    // block; at most one 64 KiB buffer is held beyond it.
    if (data.size() > limit) return fail(too_large(data.size(), limit));
  }
  ::close(fd);
  return {std::move(data), {}};
}

bool ensure_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The answer comes from what exists afterwards, so a folder that was already there counts as
  // success and a plain file of that name does not.
  return std::filesystem::is_directory(folder, ec);
}

bool is_valid_utf8(const std::string& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned c = p[i];
    std::size_t len;
    unsigned min;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) { len = 2; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { len = 3; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { len = 4; min = 0x10000; }
    else return false;
    if (i + len > n) return false;
    // Keeps the payload bits of the lead byte: five for two bytes, four for three, three for four.
    // E6 8A A5 starts as 6, becomes 0x18A, then 0x62A5.
    unsigned cp = c & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Below `min` the sequence is overlong: C0 80 decodes to 0, which needs one byte. Surrogates
    // and values past U+10FFFF are not characters either.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

}  // namespace lumvo
