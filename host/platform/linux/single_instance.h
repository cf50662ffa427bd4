// One running instance per user: the first holds a lock and listens on a Unix socket; a
// later launch sends it its argument list and working directory and ends. The running
// instance accepts hand-overs only from processes of the same user.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lumvo {

using HandOver = std::function<void(std::vector<std::string> argv, std::string cwd)>;

class SingleInstance {
 public:
  enum class Role { Primary, HandedOver, Alone };

  explicit SingleInstance(std::filesystem::path socket_path) : socket_path_(std::move(socket_path)) {}
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Becomes the running instance, or hands `argv` and `cwd` to the one that runs.
  Role start(const std::vector<std::string>& argv, const std::string& cwd);
  // Serves hand-overs on the GLib main loop (Primary only); `on_hand_over` runs there.
  void serve(HandOver on_hand_over);

 private:
  bool become_primary();
  bool hand_over(const std::vector<std::string>& argv, const std::string& cwd);
  void accept_one();

  std::filesystem::path socket_path_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  unsigned source_id_ = 0;
  HandOver on_hand_over_;
};

// The socket's path: in $XDG_RUNTIME_DIR, else in `fallback_folder`.
std::filesystem::path instance_socket_path(const std::string& runtime_dir, const std::filesystem::path& fallback_folder);

}  // namespace lumvo
