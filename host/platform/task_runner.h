// Runs blocking work off the UI thread and continues on the UI thread when it ends.
#pragma once
#include <functional>

namespace lumvo {

class TaskRunner {
 public:
  virtual ~TaskRunner() = default;
  // `work` runs on a worker thread; `done` then runs on the UI thread.
  virtual void run_blocking(std::function<void()> work, std::function<void()> done) = 0;
};

}  // namespace lumvo
