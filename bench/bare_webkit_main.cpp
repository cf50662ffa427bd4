// The floor for the start-up benchmarks: a bare GTK window with a WebKitGTK view, printing
// the same start-up traces as the program (LUMVO_TRACE_STARTUP lines on standard error).
//   bare_webkit                 a one-line page that reports its first script
//   bare_webkit FOLDER PAGE     the files of FOLDER served under the bare:// scheme, and
//                               bare://files/PAGE loaded; the page posts {what, at} marks
//                               to the "trace" handler (at: wall-clock milliseconds)
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

long long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void trace(const char* what, long long at = 0) { std::fprintf(stderr, "lumvo-trace %s %lld\n", what, at ? at : now_ms()); }

const char* content_type_of(const std::string& path) {
  const auto ends = [&](const char* ext) {
    const std::size_t n = std::strlen(ext);
    return path.size() >= n && path.compare(path.size() - n, n, ext) == 0;
  };
  if (ends(".html")) return "text/html; charset=utf-8";
  if (ends(".js") || ends(".mjs")) return "text/javascript; charset=utf-8";
  if (ends(".css")) return "text/css; charset=utf-8";
  return "application/octet-stream";
}

// Serves FOLDER's files as they are on disk, like the program's own scheme serves its
// compiled-in files: whole bodies, a content type, no caching.
void serve_file(WebKitURISchemeRequest* request, gpointer folder) {
  const std::string prefix = "bare://files/";
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  std::string rel = uri.rfind(prefix, 0) == 0 ? uri.substr(prefix.size()) : std::string();
  rel = rel.substr(0, rel.find_first_of("?#"));
  gchar* plain = g_uri_unescape_string(rel.c_str(), nullptr);
  const std::string path = std::string(static_cast<const char*>(folder)) + "/" + (plain ? plain : "");
  g_free(plain);
  gchar* data = nullptr;
  gsize size = 0;
  if (rel.empty() || rel.find("..") != std::string::npos || !g_file_get_contents(path.c_str(), &data, &size, nullptr)) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GInputStream* stream = g_memory_input_stream_new_from_data(data, static_cast<gssize>(size), g_free);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_content_type(response, content_type_of(path));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "Content-Type", content_type_of(path));
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// A mark from the page: {"what": name, "at": ms} as JSON text, or anything else for the
// one-line page's first script.
void on_trace(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) {
    trace("page-script");
    trace("first-command");
    return;
  }
  gchar* text = jsc_value_to_string(value);
  char what[64] = "";
  double at = 0;
  if (std::sscanf(text, "{\"what\":\"%63[^\"]\",\"at\":%lf}", what, &at) == 2) trace(what, static_cast<long long>(at));
  g_free(text);
}

}  // namespace

int main(int argc, char** argv) {
  trace("process");
  gtk_init(&argc, &argv);
  const bool serving = argc >= 3;
  WebKitWebContext* context = webkit_web_context_new();
  if (serving) {
    webkit_web_context_register_uri_scheme(context, "bare", serve_file, argv[1], nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");
  }
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "trace");
  g_signal_connect(content, "script-message-received::trace", G_CALLBACK(on_trace), nullptr);
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 1240, 840);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                     trace("window-shown");
                     return FALSE;
                   }),
                   nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  if (serving)
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), (std::string("bare://files/") + argv[2]).c_str());
  else
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view),
                              "<script>window.webkit.messageHandlers.trace.postMessage(1)</script>", "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
