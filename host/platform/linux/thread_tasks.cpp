// Blocking work off the UI thread (see thread_tasks.h).
#include "thread_tasks.h"

#include <glib.h>

#include <thread>

#include "callback_guard.h"

namespace lumvo {

// Runs `work` on a detached thread of its own, then hands `done` to the default GLib main context
// as an idle source at default priority; the source runs it once, and its destroy notify deletes
// the heap copy.
void ThreadTasks::run_blocking(std::function<void()> work, std::function<void()> done) {
  std::thread([work = std::move(work), done = std::move(done)]() mutable {
    guard_callback("background task", work);
    auto* continuation = new std::function<void()>(std::move(done));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          guard_callback("background task's end", *static_cast<std::function<void()>*>(data));
          return G_SOURCE_REMOVE;
        },
        continuation, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }).detach();
}

}  // namespace lumvo
