// `lumvo --convert` on Linux (see convert_app.h).
#include "convert_app.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "commands.h"
#include "fontconfig_matcher.h"
#include "gtk_dialogs.h"
#include "gtk_window.h"
#include "page_view.h"
#include "system_environment.h"
#include "thread_tasks.h"

namespace lumvo {

namespace {

constexpr const char* kNoDisplay =
    "转换失败：没有可用的图形显示。转换在不显示的窗口中进行，仍需要图形环境；"
    "在没有显示器的机器上可以这样运行：xvfb-run -a lumvo --convert …";
// The page reports each file when it is done; this long without a new result ends the run.
constexpr guint kSilenceLimitSeconds = 600;

std::filesystem::path current_dir() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? std::filesystem::path(buf) : std::filesystem::path(".");
}

// Ends the main loop once, with the unreported files failed for `why`.
struct RunEnd {
  ConvertRun& run;
  bool ended = false;
  std::size_t reported = 0;
  std::chrono::steady_clock::time_point last_word = std::chrono::steady_clock::now();
  void finish(const std::string& why) {
    if (std::exchange(ended, true)) return;
    run.fail_unreported(why);
    gtk_main_quit();
  }
};

void watch_page(WebKitWebView* view, RunEnd& end) {
  g_signal_connect(view, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer e) {
                     static_cast<RunEnd*>(e)->finish("页面进程意外结束");
                   }),
                   &end);
  g_signal_connect(view, "load-failed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer e) -> gboolean {
                     static_cast<RunEnd*>(e)->finish(std::string("转换页面无法载入：") + (error ? error->message : ""));
                     return FALSE;
                   }),
                   &end);
  g_timeout_add_seconds(10, [](gpointer e) -> gboolean {
    auto* self = static_cast<RunEnd*>(e);
    if (self->ended) return G_SOURCE_REMOVE;
    const auto now = std::chrono::steady_clock::now();
    if (self->run.reported_count() != self->reported) {
      self->reported = self->run.reported_count();
      self->last_word = now;
    }
    if (now - self->last_word > std::chrono::seconds(kSilenceLimitSeconds))
      self->finish("页面长时间没有响应");
    return G_SOURCE_CONTINUE;
  }, &end);
}

}  // namespace

int run_convert_app(const ConvertRequest& request, AssetTable assets, std::ostream& out, std::ostream& err) {
  auto planned = plan_conversion(request, current_dir());
  if (auto* why = std::get_if<std::string>(&planned)) {
    err << "转换失败：" << *why << std::endl;
    return 2;
  }
  int argc = 1;
  char arg0[] = "lumvo";
  char* argv0 = arg0;
  char** argv = &argv0;
  if (!gtk_init_check(&argc, &argv)) {
    err << kNoDisplay << std::endl;
    return 2;
  }
  if (!find_asset(assets, "/convert.html")) {
    err << "转换失败：页面文件缺失 (convert.html)" << std::endl;
    return 2;
  }
  ConvertRun run(request, std::move(std::get<std::vector<ConvertTarget>>(planned)), out);
  RunEnd end{run};

  SystemEnvironment env;
  ThreadTasks tasks;
  GtkDialogs dialogs;
  PendingFiles pending;
  FontconfigMatcher fonts;  // an OFD written as vector PDF may need a system font in place of a missing one
  Commands commands({env, dialogs, tasks, pending, {"lumvo"}, {}, &fonts, &run, [&end] { end.finish("页面没有给出结果"); }});
  // An offscreen window: mapped, so the engine draws and runs timers at full speed, yet never on a screen.
  GtkWidget* offscreen = gtk_offscreen_window_new();
  gtk_window_set_default_size(GTK_WINDOW(offscreen), 800, 600);
  GtkMainWindow window(GTK_WINDOW(offscreen));
  const PageView::Trace no_trace;
  auto page = std::make_unique<PageView>(assets, commands, window, no_trace, std::nullopt, kConvertEntry);
  watch_page(page->view(), end);
  gtk_widget_show_all(offscreen);
  gtk_main();
  page.reset();
  gtk_widget_destroy(offscreen);
  return run.exit_status();
}

}  // namespace lumvo
