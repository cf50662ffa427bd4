// One running instance per user: the first holds a lock and listens on a Unix socket; a
// later launch sends it its argument list and working directory and ends. The running
// instance accepts hand-overs only from processes of the same user, reads them without
// blocking its main loop, and answers "ok" to each message it took.
#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "hand_over.h"
#include "hand_over_reader.h"

namespace lumvo {

using HandOver = std::function<void(std::vector<std::string> argv, std::string cwd)>;

struct InstanceTimeouts {
  // How long a later launch waits for the running instance to take its message.
  std::chrono::milliseconds answer{10000};
  // How long the running instance gives one client to send its whole message.
  std::chrono::milliseconds read{2000};
};

class SingleInstance {
 public:
  // Unanswered: another instance holds the lock but took no message in time; this process
  // must not become a second instance.
  enum class Role { Primary, HandedOver, Unanswered, Alone };

  explicit SingleInstance(std::filesystem::path socket_path, InstanceTimeouts timeouts = {})
      : socket_path_(std::move(socket_path)), timeouts_(timeouts) {}
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Becomes the running instance, or hands `argv` and `cwd` to the one that runs.
  Role start(const std::vector<std::string>& argv, const std::string& cwd);
  // Serves hand-overs on the GLib main loop (Primary only); `on_hand_over` runs there.
  void serve(HandOver on_hand_over);

  const InstanceTimeouts& timeouts() const { return timeouts_; }

 private:
  static constexpr std::size_t kMaxClients = 16;

  bool become_primary();
  bool hand_over(const std::string& message, std::chrono::steady_clock::time_point deadline);
  void accept_one();
  void take(int fd, std::optional<std::string> data);

  std::filesystem::path socket_path_;
  InstanceTimeouts timeouts_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  unsigned source_id_ = 0;
  HandOver on_hand_over_;
  std::list<std::unique_ptr<HandOverReader>> readers_;
};

// The runtime folder when this user can make files in it, else "" (as when it is unset): a
// read-only or missing folder must not leave every launch on its own.
std::string usable_runtime_dir(const std::string& runtime_dir);

// The socket's path: in $XDG_RUNTIME_DIR, else in `fallback_folder`.
std::filesystem::path instance_socket_path(const std::string& runtime_dir, const std::filesystem::path& fallback_folder);

}  // namespace lumvo
