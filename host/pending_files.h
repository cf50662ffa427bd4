// The paths handed over by later launches, waiting for the page to take them. Shared
// between threads; every access holds the lock, and only for the list operation itself.
#pragma once
#include <mutex>
#include <utility>
#include <string>
#include <vector>

namespace lumvo {

class PendingFiles {
 public:
  void append(std::string path) {
    std::lock_guard lock(mutex_);
    paths_.push_back(std::move(path));
  }
  // Everything appended so far, in order; the list is empty afterwards.
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(paths_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> paths_;
};

}  // namespace lumvo
