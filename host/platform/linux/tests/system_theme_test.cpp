// The system's preference read from a settings portal of our own making on a private
// session bus (the fallback to GTK's settings is decided by decide_theme, tested apart).
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <atomic>

#include "platform/linux/system_theme.h"

namespace lumvo {
namespace {

// A bus daemon started for the test, and a portal on it answering color-scheme with a
// chosen value, served from a thread of its own (the code under test calls synchronously).
class FakePortal {
 public:
  explicit FakePortal(guint32 scheme) : scheme_(scheme) {
    FILE* daemon = ::popen("dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1", "r");
    char line[512] = {};
    if (daemon && std::fgets(line, sizeof line, daemon)) address_ = std::string(line).substr(0, std::string(line).find('\n'));
    if (daemon && std::fgets(line, sizeof line, daemon)) pid_ = std::atoi(line);
    if (daemon) ::pclose(daemon);
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    server_ = std::thread([this] { serve(); });
    while (!ready_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~FakePortal() {
    g_main_loop_quit(loop_);
    server_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
    if (pid_ > 0) ::kill(pid_, SIGTERM);
  }
  const std::string& address() const { return address_; }

 private:
  void serve() {
    g_main_context_push_thread_default(context_);
    GDBusConnection* bus = address_.empty() ? nullptr
        : g_dbus_connection_new_for_address_sync(address_.c_str(),
              static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION), nullptr, nullptr, nullptr);
    if (bus) {
      static const char* xml =
          "<node><interface name='org.freedesktop.portal.Settings'><method name='Read'>"
          "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='v' direction='out'/>"
          "</method></interface></node>";
      GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
      static const GDBusInterfaceVTable vtable = {
          [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
             GDBusMethodInvocation* call, gpointer self) {
            const guint32 scheme = static_cast<FakePortal*>(self)->scheme_;
            // wrapped twice, as the older portals answer
            g_dbus_method_invocation_return_value(
                call, g_variant_new("(v)", g_variant_new_variant(g_variant_new_uint32(scheme))));
          },
          nullptr, nullptr, {}};
      g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", info->interfaces[0], &vtable, this,
                                        nullptr, nullptr);
      g_bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                                   nullptr, nullptr);
      g_dbus_node_info_unref(info);
    }
    // Owning the name is asynchronous: give the loop a moment to finish it.
    for (int i = 0; i < 50; ++i) g_main_context_iteration(context_, FALSE);
    ready_ = true;
    g_main_loop_run(loop_);
    if (bus) g_object_unref(bus);
    g_main_context_pop_thread_default(context_);
  }

  guint32 scheme_;
  std::string address_;
  int pid_ = 0;
  GMainContext* context_;
  GMainLoop* loop_;
  std::thread server_;
  std::atomic<bool> ready_{false};
};

// Without a display GTK has no settings, so the portal's answer is the only one.
TEST(SystemTheme, ThePortalsPreferenceIsRead) {
  if (std::system("command -v dbus-daemon >/dev/null") != 0) GTEST_SKIP() << "dbus-daemon is not installed";
  for (const auto& [scheme, expected] : {std::pair{1u, Theme::Dark}, std::pair{2u, Theme::Light}}) {
    FakePortal portal(scheme);
    ASSERT_FALSE(portal.address().empty());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", portal.address().c_str(), 1);
    bool answered = false;
    for (int i = 0; i < 100 && !answered; ++i) {  // until the portal owns its name
      answered = read_system_theme() == expected;
      if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(answered) << "color-scheme " << scheme;
  }
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
}  // namespace lumvo
