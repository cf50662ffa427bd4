// What the host asks of the operating system besides the window: environment variables,
// the running executable's path, and starting helper programs without waiting for them.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace lumvo {

class Environment {
 public:
  virtual ~Environment() = default;
  // The variable's value; nothing when it is not set.
  virtual std::optional<std::string> get(const std::string& name) const = 0;
  // The full path of the running executable, or the reason it cannot be had.
  struct ExePath {
    std::optional<std::string> path;
    std::string error;
  };
  virtual ExePath executable_path() const = 0;
  // Starts a program (argv[0] looked up on PATH) and does not wait; failures are ignored.
  virtual void start_detached(const std::vector<std::string>& argv) = 0;
};

}  // namespace lumvo
