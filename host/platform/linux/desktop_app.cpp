// The desktop program on Linux (see desktop_app.h).
#include "desktop_app.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "args.h"
#include "commands.h"
#include "data_folder.h"
#include "fontconfig_matcher.h"
#include "gtk_dialogs.h"
#include "gtk_print.h"
#include "gtk_recent_files.h"
#include "graphics_warmup.h"
#include "gtk_window.h"
#include "page_view.h"
#include "single_instance.h"
#include "startup.h"
#include "system_environment.h"
#include "thread_tasks.h"
#include "window_state.h"

namespace lumvo {

namespace {

// Start-up timestamps on standard error, for the start-up benchmark.
bool tracing() {
  static const bool enabled = std::getenv("LUMVO_TRACE_STARTUP") != nullptr;
  return enabled;
}

// `at_ms` is when the moment happened, when it is known (the page's own marks); else now.
void trace(const char* what, std::optional<std::uint64_t> at_ms = std::nullopt) {
  if (!tracing()) return;
  const auto ms = at_ms.value_or(SystemClock().now_ms());
  std::fprintf(stderr, "lumvo-trace %s %llu\n", what, static_cast<unsigned long long>(ms));
}

std::string current_dir() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

std::filesystem::path socket_path_for(const Environment& env) {
  const std::string runtime = usable_runtime_dir(env.get("XDG_RUNTIME_DIR").value_or(""));
  const auto fallback = runtime.empty() ? ensure_host_data_folder(env) : std::nullopt;
  if (runtime.empty() && !fallback) return {};
  return instance_socket_path(runtime, fallback.value_or(std::filesystem::path()));
}

int fail_start(const std::string& why) {
  std::cerr << "Lumvo 启动失败: " << why << std::endl;
  return 1;
}

std::string unanswered_message(std::chrono::milliseconds waited) {
  return "已有一个 Lumvo 正在运行，但它在 " + std::to_string(waited.count() / 1000) +
         " 秒内没有回应，文件没有交给它。请稍后再试，或关闭正在运行的 Lumvo 后重新打开。";
}

GtkWindow* create_main_window() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), kWindowTitle);
  gtk_window_set_role(GTK_WINDOW(window), "main");
  gtk_window_set_default_size(GTK_WINDOW(window), 1240, 840);
  GdkGeometry hints{};
  hints.min_width = static_cast<int>(kMinWidth);
  hints.min_height = static_cast<int>(kMinHeight);
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  return GTK_WINDOW(window);
}

// Creating the web view costs more than everything before it (the engine sets up its
// graphics), so the window is shown first, in the page's background colour, and the view
// follows once the window has been drawn, or after a short wait if it never is (started
// minimised, for instance).
class DeferredStart {
 public:
  DeferredStart(GtkWidget* window, std::function<void()> start) : start_(std::move(start)), window_(window) {
    draw_handler_ = g_signal_connect_after(window, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer self) -> gboolean {
                                             static_cast<DeferredStart*>(self)->soon();
                                             return FALSE;
                                           }),
                                           this);
    fallback_ = g_timeout_add(kFallbackMs, [](gpointer self) -> gboolean {
      auto* me = static_cast<DeferredStart*>(self);
      me->fallback_ = 0;
      me->run();
      return G_SOURCE_REMOVE;
    }, this);
  }
  ~DeferredStart() { cancel(); }

  // The window is going away: nothing more to start.
  void cancel() {
    if (draw_handler_) g_signal_handler_disconnect(window_, draw_handler_);
    if (fallback_) g_source_remove(fallback_);
    if (idle_) g_source_remove(idle_);
    draw_handler_ = fallback_ = idle_ = 0;
    start_ = nullptr;
  }

 private:
  static constexpr guint kFallbackMs = 400;

  void soon() {
    if (idle_ || !start_) return;
    idle_ = g_idle_add([](gpointer self) -> gboolean {
      auto* me = static_cast<DeferredStart*>(self);
      me->idle_ = 0;
      me->run();
      return G_SOURCE_REMOVE;
    }, this);
  }

  void run() {
    auto start = std::move(start_);
    cancel();
    if (start) start();
  }

  std::function<void()> start_;
  GtkWidget* window_ = nullptr;
  gulong draw_handler_ = 0;
  guint fallback_ = 0;
  guint idle_ = 0;
};

}  // namespace

int run_desktop_app(const std::vector<std::string>& argv, AssetTable assets, Dialogs* dialogs_override) {
  trace("process");
  SystemEnvironment env;
  SingleInstance instance(socket_path_for(env));
  switch (instance.start(argv, current_dir())) {
    case SingleInstance::Role::HandedOver: return 0;
    case SingleInstance::Role::Unanswered: return fail_start(unanswered_message(instance.timeouts().answer));
    case SingleInstance::Role::Primary:
    case SingleInstance::Role::Alone: break;
  }
  trace("instance");  // later launches now hand over to this one

  int gtk_argc = 1;
  char* gtk_argv0 = const_cast<char*>(argv.empty() ? "lumvo" : argv[0].c_str());
  char** gtk_argv = &gtk_argv0;
  if (!gtk_init_check(&gtk_argc, &gtk_argv)) return fail_start("无法连接到图形显示");
  // Started once GTK has done its own driver set-up, and joined before the web view does
  // its: the driver is never set up from two threads at once. Joined on the way out too,
  // so an early return never ends the process under the driver's feet.
  std::jthread graphics_warmup(warm_up_graphics_driver);
  if (!find_asset(assets, "/index.html")) return fail_start("页面文件缺失 (index.html)");

  SystemClock clock;
  ThreadTasks tasks;
  GtkDialogs native_dialogs;
  Dialogs& dialogs = dialogs_override ? *dialogs_override : native_dialogs;
  PendingFiles pending;

  GtkWindow* gtk_window = create_main_window();
  GtkMainWindow window(gtk_window);  // reads the system's preference
  // The web view answers the page's prefers-color-scheme from this setting: the page that
  // follows the system gets the answer the host painted by.
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", window.theme() == Theme::Dark, nullptr);

  auto icon = [&assets]() -> std::optional<std::string> {
    auto logo = find_asset(assets, "/img/logo.png");
    return logo ? std::optional(logo->bytes) : std::nullopt;
  };
  FontconfigMatcher fonts;
  const auto print_folder = host_data_folder(env);
  GtkPrinter printer(gtk_window, print_folder ? std::optional(*print_folder / "print-settings.ini") : std::nullopt);
  CommandContext context{env, dialogs, tasks, pending, argv, icon, &fonts};
  context.printer = &printer;
  GtkRecentFiles recent;
  context.recent = &recent;
  Commands commands(std::move(context));
  WindowStateMemory geometry(env, clock, window);

  std::unique_ptr<PageView> page;
  DeferredStart page_start(GTK_WIDGET(gtk_window), [&] {
    trace("view-start");
    if (graphics_warmup.joinable()) graphics_warmup.join();
    const PageView::Trace page_trace = [](const std::string& what, std::optional<std::uint64_t> at_ms) {
      trace(what.c_str(), at_ms);
    };
    page = std::make_unique<PageView>(assets, commands, window, tracing() ? page_trace : PageView::Trace(),
                                      find_document_arg(argv));
  });
  // A hand-over before the page exists still lands in the pending list, which the page
  // takes when it boots.
  instance.serve([&](std::vector<std::string> args, std::string cwd) {
    trace("hand-over");
    const EmitEvent emit = [&](const std::string& e, const nlohmann::json& p) {
      if (page) page->emit(e, p);
    };
    on_second_instance(&window, pending, emit, args, cwd);
  });

  struct Handlers {
    GtkMainWindow& window;
    WindowStateMemory& geometry;
    DeferredStart& page_start;
  } handlers{window, geometry, page_start};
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
                     self->page_start.cancel();
                     gtk_main_quit();
                   }),
                   &handlers);
  // A polite request to end (as from a session manager) closes the window like its button,
  // once the events already waiting are handled, so the geometry saved is the last one.
  for (int signal : {SIGTERM, SIGINT, SIGHUP})
    g_unix_signal_add(signal, [](gpointer w) -> gboolean {
      g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, [](gpointer w) -> gboolean {
        gtk_window_close(GTK_WINDOW(w));  // does nothing once the window is gone
        return G_SOURCE_REMOVE;
      }, g_object_ref(w), g_object_unref);
      return G_SOURCE_CONTINUE;
    }, gtk_window);

  run_setup(window, geometry, env);
  gtk_main();
  return 0;
}

}  // namespace lumvo
