// Reads one hand-over connection on the GLib main loop without ever blocking it: the bytes
// are taken as they arrive, within a size limit and an overall deadline, so a client that
// sends slowly (or never) costs the UI thread nothing.
#pragma once
#include <glib.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace lumvo {

class HandOverReader {
 public:
  // Called once, on the main loop: the whole message when the peer has closed its side,
  // nothing when it sent too much, failed, or missed the deadline. The connection is
  // still open during the call (for the answer) and closed after it.
  using Done = std::function<void(int fd, std::optional<std::string> message)>;

  // Takes ownership of `fd`, which it makes non-blocking.
  HandOverReader(int fd, std::chrono::milliseconds deadline, Done done);
  ~HandOverReader();
  HandOverReader(const HandOverReader&) = delete;
  HandOverReader& operator=(const HandOverReader&) = delete;

  bool finished() const { return fd_ < 0; }

 private:
  static constexpr std::size_t kMaxMessage = 1 << 20;

  // Reads what is there; true while more is expected.
  bool read_available();
  void finish(std::optional<std::string> message);

  int fd_;
  std::string data_;
  guint io_source_ = 0;
  guint timer_ = 0;
  Done done_;
};

}  // namespace lumvo
