// The desktop program on Linux (see desktop_app.h).
#include "desktop_app.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <iostream>
#include <memory>

#include "commands.h"
#include "data_folder.h"
#include "gtk_dialogs.h"
#include "gtk_window.h"
#include "page_scheme.h"
#include "single_instance.h"
#include "startup.h"
#include "system_environment.h"
#include "thread_tasks.h"
#include "web_bridge.h"
#include "window_state.h"

namespace lumvo {

namespace {

// Start-up timestamps on standard error, for the start-up benchmark.
bool tracing() {
  static const bool enabled = std::getenv("LUMVO_TRACE_STARTUP") != nullptr;
  return enabled;
}

void trace(const char* what) {
  if (tracing()) std::fprintf(stderr, "lumvo-trace %s %llu\n", what, static_cast<unsigned long long>(SystemClock().now_ms()));
}

std::string current_dir() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

std::filesystem::path socket_path_for(const Environment& env) {
  const std::string runtime = env.get("XDG_RUNTIME_DIR").value_or("");
  const auto fallback = runtime.empty() ? ensure_host_data_folder(env) : std::nullopt;
  if (runtime.empty() && !fallback) return {};
  return instance_socket_path(runtime, fallback.value_or(std::filesystem::path()));
}

int fail_start(const std::string& why) {
  std::cerr << "Lumvo 启动失败: " << why << std::endl;
  return 1;
}

GtkWindow* create_main_window(WebKitWebView* view) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), kWindowTitle);
  gtk_window_set_role(GTK_WINDOW(window), "main");
  gtk_window_set_default_size(GTK_WINDOW(window), 1240, 840);
  GdkGeometry hints{};
  hints.min_width = static_cast<int>(kMinWidth);
  hints.min_height = static_cast<int>(kMinHeight);
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  return GTK_WINDOW(window);
}

}  // namespace

int run_desktop_app(const std::vector<std::string>& argv, AssetTable assets, Dialogs* dialogs_override) {
  trace("process");
  SystemEnvironment env;
  SingleInstance instance(socket_path_for(env));
  if (instance.start(argv, current_dir()) == SingleInstance::Role::HandedOver) return 0;

  int gtk_argc = 1;
  char* gtk_argv0 = const_cast<char*>(argv.empty() ? "lumvo" : argv[0].c_str());
  char** gtk_argv = &gtk_argv0;
  if (!gtk_init_check(&gtk_argc, &gtk_argv)) return fail_start("无法连接到图形显示");
  if (!find_asset(assets, "/index.html")) return fail_start("页面文件缺失 (index.html)");

  SystemClock clock;
  ThreadTasks tasks;
  GtkDialogs native_dialogs;
  Dialogs& dialogs = dialogs_override ? *dialogs_override : native_dialogs;
  PendingFiles pending;
  PageScheme scheme(assets);

  WebKitWebContext* context = webkit_web_context_new();
  scheme.register_on(context);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, std::getenv("LUMVO_DEVTOOLS") != nullptr);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

  GtkWindow* gtk_window = create_main_window(view);
  GtkMainWindow window(gtk_window, view);  // reads the system theme before the frame turns dark
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);

  auto icon = [&assets]() -> std::optional<std::string> {
    auto logo = find_asset(assets, "/img/logo.png");
    return logo ? std::optional(logo->bytes) : std::nullopt;
  };
  Commands commands({env, dialogs, tasks, pending, argv, icon});
  WebBridge bridge(scheme, commands, window);
  bridge.on_first_command = [] { trace("first-command"); };
  if (tracing()) bridge.enable_tracing([](const std::string& what) { trace(what.c_str()); });
  bridge.install(content);
  bridge.guard_navigation(view, gtk_window);

  WindowStateMemory geometry(env, clock, window);
  struct Handlers {
    GtkMainWindow& window;
    WindowStateMemory& geometry;
  } handlers{window, geometry};
  g_signal_connect(gtk_window, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer h) -> gboolean {
                     static_cast<Handlers*>(h)->geometry.save_window_state(false);
                     return FALSE;
                   }),
                   &handlers);
  g_signal_connect(gtk_window, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                     trace("window-shown");
                     return FALSE;
                   }),
                   nullptr);
  g_signal_connect(gtk_window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer h) -> gboolean {
                     static_cast<Handlers*>(h)->geometry.save_window_state(true);
                     return FALSE;  // closing is never vetoed
                   }),
                   &handlers);
  g_signal_connect(gtk_window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer h) {
                     auto* self = static_cast<Handlers*>(h);
                     self->geometry.save_window_state(true);
                     self->window.mark_destroyed();
                     gtk_main_quit();
                   }),
                   &handlers);
  // A polite request to end (as from a session manager) closes the window like its button.
  for (int signal : {SIGTERM, SIGINT, SIGHUP})
    g_unix_signal_add(signal, [](gpointer w) -> gboolean {
      gtk_window_close(GTK_WINDOW(w));
      return G_SOURCE_CONTINUE;
    }, gtk_window);

  instance.serve([&](std::vector<std::string> args, std::string cwd) {
    on_second_instance(&window, pending, [&](const std::string& e, const nlohmann::json& p) { bridge.emit(e, p); },
                       args, cwd);
  });

  webkit_web_view_load_uri(view, kPageEntry);
  run_setup(window, geometry, env);
  gtk_main();
  return 0;
}

}  // namespace lumvo
