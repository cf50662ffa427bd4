// The Linux environment (see system_environment.h).
#include "system_environment.h"
#include "system_messages.h"

#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace lumvo {

// Gives the host its process variables, program path and clock, and starts helper programs. An
// unset variable comes back as no value, unlike one set to an empty string; a failed path lookup
// comes back with its error text.
std::optional<std::string> SystemEnvironment::get(const std::string& name) const {
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

Environment::ExePath SystemEnvironment::executable_path() const {
  std::string buf(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0) return {std::nullopt, describe_errno(errno)};
  // readlink writes no terminating NUL; its count alone marks the path's end.
  buf.resize(static_cast<std::size_t>(n));
  return {buf, {}};
}

void SystemEnvironment::start_detached(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  GPid pid = 0;
  // The child watch below needs DO_NOT_REAP_CHILD: without it GLib reaps the program itself and
  // the watch has no child to wait for.
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                              G_SPAWN_STDERR_TO_DEV_NULL | G_SPAWN_DO_NOT_REAP_CHILD);
  if (g_spawn_async(nullptr, args.data(), nullptr, flags, nullptr, nullptr, &pid, nullptr)) {
    // Reaped when it ends, without waiting for it here.
    g_child_watch_add(pid, [](GPid p, gint, gpointer) { g_spawn_close_pid(p); }, nullptr);
  }
}

std::uint64_t SystemClock::now_ms() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  // A clock set before 1970 gives 0, where the cast alone would make a huge number.
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace lumvo
