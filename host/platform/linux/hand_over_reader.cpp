// Non-blocking reading of one hand-over connection (see hand_over_reader.h).
#include "hand_over_reader.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "callback_guard.h"

namespace lumvo {

// Collects one peer's message through a GLib watch on the socket and a one-shot timer, both
// started in the constructor. The watch runs read_available(), which drains the socket into data_;
// end of stream, an oversized message, a read error and the timer all lead to finish(). That
// cancels whatever is still pending, calls done_ and closes the socket, and the resulting fd_ of
// -1 turns later calls to finish() into no-ops.
HandOverReader::HandOverReader(int fd, std::chrono::milliseconds deadline, Done done) : fd_(fd), done_(std::move(done)) {
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  io_source_ = g_unix_fd_add(
      fd_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
      [](gint, GIOCondition, gpointer self) -> gboolean {
        auto* me = static_cast<HandOverReader*>(self);
        // Stays false if the read throws, so the connection is then finished as failed.
        bool more = false;
        guard_callback("hand-over read", [&] { more = me->read_available(); });
        if (more) return G_SOURCE_CONTINUE;
        me->io_source_ = 0;  // removed by returning
        me->finish(std::nullopt);  // nothing more to do when the reading finished it
        return G_SOURCE_REMOVE;
      },
      this);
  timer_ = g_timeout_add(static_cast<guint>(deadline.count()), [](gpointer self) -> gboolean {
    auto* me = static_cast<HandOverReader*>(self);
    // Cleared first so that finish() does not remove the source now being dispatched; the return
    // value does that.
    me->timer_ = 0;
    me->finish(std::nullopt);
    return G_SOURCE_REMOVE;
  }, this);
}

HandOverReader::~HandOverReader() {
  if (io_source_) g_source_remove(io_source_);
  if (timer_) g_source_remove(timer_);
  if (fd_ >= 0) ::close(fd_);
}

bool HandOverReader::read_available() {
  char buf[4096];
  for (;;) {
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n > 0) {
      data_.append(buf, static_cast<std::size_t>(n));
      if (data_.size() > kMaxMessage) {
        finish(std::nullopt);
        return false;
      }
      continue;
    }
    if (n == 0) {
      finish(std::move(data_));
      return false;
    }
    if (errno == EINTR) continue;
    // The socket is drained for now; the watch stays and calls again when more arrives.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
    finish(std::nullopt);
    return false;
  }
}

void HandOverReader::finish(std::optional<std::string> message) {
  if (fd_ < 0) return;
  if (timer_) g_source_remove(std::exchange(timer_, 0));
  if (io_source_) g_source_remove(std::exchange(io_source_, 0));
  auto done = std::move(done_);
  guard_callback("hand-over", [&] {
    if (done) done(fd_, std::move(message));
  });
  ::close(std::exchange(fd_, -1));
}

}  // namespace lumvo
