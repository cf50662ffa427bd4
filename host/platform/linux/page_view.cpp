// The web view that shows the page (see page_view.h).
#include "page_view.h"

#include <cstdlib>

#include "file_io.h"

namespace lumvo {

namespace {

// A page that reloads or whose process ends can no longer finish its saves: their
// temporaries go at once instead of waiting for the program to end.
void drop_saves_when_page_goes(WebKitWebView* view, Commands& commands) {
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer c) {
                     if (event == WEBKIT_LOAD_STARTED) static_cast<Commands*>(c)->page_gone();
                   }),
                   &commands);
  g_signal_connect(view, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer c) {
                     static_cast<Commands*>(c)->page_gone();
                   }),
                   &commands);
}

}  // namespace

PageView::PageView(AssetTable assets, Commands& commands, GtkMainWindow& window, const Trace& trace,
                   const std::optional<std::string>& startup_document, const char* entry)
    : scheme_(assets), bridge_(scheme_, commands, window) {
  WebKitWebContext* context = webkit_web_context_new();
  scheme_.register_on(context);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (trace) {
    bridge_.on_first_command = [trace] { trace("first-command", std::nullopt); };
    bridge_.enable_tracing(trace);
  }
  if (startup_document) offer_startup_document(*startup_document, commands);
  bridge_.install(content);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, std::getenv("LUMVO_DEVTOOLS") != nullptr);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  bridge_.guard_navigation(view, window.gtk());
  drop_saves_when_page_goes(view, commands);
  window.attach_view(view);
  view_ = view;
  if (trace) trace_loading(view, trace);
  webkit_web_view_load_uri(view, entry);
}

// The read that read_file does, started before the page has asked: its bytes are ready, or
// nearly, when the page's first script fetches them. A path that is not UTF-8 is not
// offered; the page asks for it as ever.
void PageView::offer_startup_document(const std::string& path, Commands& commands) {
  if (!is_valid_utf8(path)) return;
  const std::string token = scheme_.promise_bytes();
  bridge_.offer_startup_document(path, token);
  commands.dispatch("read_file", {{"path", path}}, [this, token](CommandOutcome outcome) {
    const bool read = outcome.kind == CommandOutcome::Kind::Bytes;
    scheme_.keep_bytes(token, read ? std::optional(std::move(outcome.bytes)) : std::nullopt);
  });
}

void PageView::trace_loading(WebKitWebView* view, const Trace& trace) {
  trace("view-created", std::nullopt);
  trace_ = trace;
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     if (event == WEBKIT_LOAD_COMMITTED) static_cast<PageView*>(self)->trace_("page-committed", std::nullopt);
                   }),
                   this);
}

}  // namespace lumvo
