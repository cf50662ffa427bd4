// One running instance per user (see single_instance.h).
#include "single_instance.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>
#include <utility>

#include "callback_guard.h"
#include "data_folder.h"

namespace lumvo {

namespace {

using Clock = std::chrono::steady_clock;

bool fill_address(const std::filesystem::path& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.native().size() >= sizeof addr.sun_path) return false;
  std::strcpy(addr.sun_path, path.c_str());
  return true;
}

int connect_to(const std::filesystem::path& path) {
  sockaddr_un addr;
  if (!fill_address(path, addr)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Waits for `events` on `fd` until `deadline`; false when it passes first.
bool wait_for(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    return r == 1;
  }
}

bool send_all(int fd, const std::string& data, Clock::time_point deadline) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    if (!wait_for(fd, POLLOUT, deadline)) return false;
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool same_user(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

}  // namespace

std::string usable_runtime_dir(const std::string& runtime_dir) {
  std::error_code ec;
  if (runtime_dir.empty() || !std::filesystem::is_directory(runtime_dir, ec)) return {};
  return ::access(runtime_dir.c_str(), W_OK | X_OK) == 0 ? runtime_dir : std::string();
}

std::filesystem::path instance_socket_path(const std::string& runtime_dir, const std::filesystem::path& fallback_folder) {
  const std::string name = std::string(kAppIdentifier) + ".sock";
  return (runtime_dir.empty() ? fallback_folder : std::filesystem::path(runtime_dir)) / name;
}

SingleInstance::~SingleInstance() {
  readers_.clear();
  if (source_id_) g_source_remove(source_id_);
  if (listen_fd_ >= 0) {
    ::close(listen_fd_);
    ::unlink(socket_path_.c_str());
  }
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

SingleInstance::Role SingleInstance::start(const std::vector<std::string>& argv, const std::string& cwd) {
  const std::string lock_path = socket_path_.string() + ".lock";
  lock_fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd_ < 0) return Role::Alone;
  const std::string message = serialize_hand_over({argv, cwd});
  const auto deadline = Clock::now() + timeouts_.answer;
  // While another process holds the lock this one never becomes an instance: it hands
  // over, or retries while the holder is still starting to listen (or has just ended and
  // left the lock free), until the deadline.
  for (;;) {
    if (::flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) return become_primary() ? Role::Primary : Role::Alone;
    if (hand_over(message, deadline)) break;
    if (Clock::now() >= deadline) {
      ::close(std::exchange(lock_fd_, -1));
      return Role::Unanswered;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ::close(std::exchange(lock_fd_, -1));
  return Role::HandedOver;
}

bool SingleInstance::become_primary() {
  // The lock is ours, so a socket file left here belongs to an instance that has ended.
  ::unlink(socket_path_.c_str());
  sockaddr_un addr;
  if (!fill_address(socket_path_, addr)) return false;
  listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listen_fd_ < 0) return false;
  const mode_t old_mask = ::umask(0077);
  const bool bound = ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::umask(old_mask);
  if (!bound || ::listen(listen_fd_, 8) != 0) {
    // Nobody could reach this instance: it lets the lock go, so later launches start alone
    // too instead of waiting for an answer that never comes.
    ::close(std::exchange(listen_fd_, -1));
    ::close(std::exchange(lock_fd_, -1));
    return false;
  }
  return true;
}

// One attempt: false at once when nobody listens, else after the message is taken or the
// deadline passes.
bool SingleInstance::hand_over(const std::string& message, Clock::time_point deadline) {
  const int fd = connect_to(socket_path_);
  if (fd < 0) return false;
  bool ok = send_all(fd, message, deadline) && ::shutdown(fd, SHUT_WR) == 0;
  char ack[3] = {};
  ok = ok && wait_for(fd, POLLIN, deadline) && ::recv(fd, ack, 2, MSG_WAITALL) == 2 && std::strncmp(ack, "ok", 2) == 0;
  ::close(fd);
  return ok;
}

void SingleInstance::serve(HandOver on_hand_over) {
  if (listen_fd_ < 0) return;
  on_hand_over_ = std::move(on_hand_over);
  source_id_ = g_unix_fd_add(
      listen_fd_, G_IO_IN,
      [](gint, GIOCondition, gpointer self) -> gboolean {
        guard_callback("hand-over accept", [self] { static_cast<SingleInstance*>(self)->accept_one(); });
        return G_SOURCE_CONTINUE;
      },
      this);
}

void SingleInstance::accept_one() {
  const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  readers_.remove_if([](const auto& r) { return r->finished(); });
  if (!same_user(fd) || readers_.size() >= kMaxClients) {
    ::close(fd);
    return;
  }
  readers_.push_back(std::make_unique<HandOverReader>(
      fd, timeouts_.read, [this](int client, std::optional<std::string> data) { take(client, std::move(data)); }));
}

void SingleInstance::take(int fd, std::optional<std::string> data) {
  const auto message = data ? parse_hand_over(*data) : std::nullopt;
  if (!message) return;  // refused: no answer, and nothing reaches the window
  ::send(fd, "ok", 2, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (on_hand_over_) on_hand_over_(message->argv, message->cwd);
}

}  // namespace lumvo
