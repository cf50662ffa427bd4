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

#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>
#include <thread>

#include "data_folder.h"
#include "file_io.h"

namespace lumvo {

namespace {

constexpr std::size_t kMaxMessage = 1 << 20;
constexpr int kIoTimeoutMs = 1000;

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

bool wait_for(int fd, short events) {
  pollfd p{fd, events, 0};
  return ::poll(&p, 1, kIoTimeoutMs) == 1;
}

bool send_all(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    if (!wait_for(fd, POLLOUT)) return false;
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads until the peer closes its side, within the time and size limits.
std::optional<std::string> receive_all(int fd) {
  std::string data;
  char buf[4096];
  for (;;) {
    if (!wait_for(fd, POLLIN)) return std::nullopt;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return data;
    data.append(buf, static_cast<std::size_t>(n));
    if (data.size() > kMaxMessage) return std::nullopt;
  }
}

bool same_user(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

}  // namespace

std::filesystem::path instance_socket_path(const std::string& runtime_dir, const std::filesystem::path& fallback_folder) {
  const std::string name = std::string(kAppIdentifier) + ".sock";
  return (runtime_dir.empty() ? fallback_folder : std::filesystem::path(runtime_dir)) / name;
}

SingleInstance::~SingleInstance() {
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
  if (::flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) return become_primary() ? Role::Primary : Role::Alone;
  ::close(lock_fd_);
  lock_fd_ = -1;
  return hand_over(argv, cwd) ? Role::HandedOver : Role::Alone;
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
    ::close(listen_fd_);
    listen_fd_ = -1;
    return false;
  }
  return true;
}

bool SingleInstance::hand_over(const std::vector<std::string>& argv, const std::string& cwd) {
  // The running instance may be between taking the lock and listening: retry briefly.
  int fd = -1;
  for (int attempt = 0; attempt < 20 && fd < 0; ++attempt) {
    fd = connect_to(socket_path_);
    if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  if (fd < 0) return false;
  nlohmann::json args = nlohmann::json::array();
  for (const auto& a : argv) args.push_back(is_valid_utf8(a) ? a : std::string());  // skipped by every scan
  const nlohmann::json message = {{"argv", args}, {"cwd", is_valid_utf8(cwd) ? cwd : std::string()}};
  bool ok = send_all(fd, message.dump()) && ::shutdown(fd, SHUT_WR) == 0;
  char ack[3] = {};
  ok = ok && wait_for(fd, POLLIN) && ::recv(fd, ack, 2, 0) == 2 && std::strncmp(ack, "ok", 2) == 0;
  ::close(fd);
  return ok;
}

void SingleInstance::serve(HandOver on_hand_over) {
  if (listen_fd_ < 0) return;
  on_hand_over_ = std::move(on_hand_over);
  source_id_ = g_unix_fd_add(
      listen_fd_, G_IO_IN,
      [](gint, GIOCondition, gpointer self) -> gboolean {
        static_cast<SingleInstance*>(self)->accept_one();
        return G_SOURCE_CONTINUE;
      },
      this);
}

void SingleInstance::accept_one() {
  const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  if (!same_user(fd)) {
    ::close(fd);
    return;
  }
  const auto data = receive_all(fd);
  const auto message = data ? nlohmann::json::parse(*data, nullptr, false) : nlohmann::json();
  if (!message.is_object() || !message.contains("argv") || !message["argv"].is_array()) {
    ::close(fd);
    return;
  }
  std::vector<std::string> argv;
  for (const auto& a : message["argv"]) argv.push_back(a.is_string() ? a.get<std::string>() : std::string());
  const std::string cwd = message.value("cwd", std::string());
  send_all(fd, "ok");
  ::close(fd);
  if (on_hand_over_) on_hand_over_(std::move(argv), cwd);
}

}  // namespace lumvo
