// Blocking work on a fresh worker thread, continued on the GLib main loop.
#pragma once
#include "platform/task_runner.h"

namespace lumvo {

class ThreadTasks : public TaskRunner {
 public:
  void run_blocking(std::function<void()> work, std::function<void()> done) override;
};

}  // namespace lumvo
