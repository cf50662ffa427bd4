// The web view that shows the page: a context serving the lumvo scheme, the injected
// bridge, the navigation guard, and the page loaded, inside the main window.
#pragma once
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

#include "commands.h"
#include "gtk_window.h"
#include "page_scheme.h"
#include "web_bridge.h"

namespace lumvo {

class PageView {
 public:
  using Trace = WebBridge::TraceSink;

  // Creates the view in `window` and starts loading the page at `entry`. `trace`, when set,
  // receives the page's start-up marks. The `startup_document` is read at once, while the
  // page loads, and offered to the page with its bytes' token.
  PageView(AssetTable assets, Commands& commands, GtkMainWindow& window, const Trace& trace,
           const std::optional<std::string>& startup_document = std::nullopt, const char* entry = kPageEntry);

  WebKitWebView* view() const { return view_; }
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;

  void emit(const std::string& event, const nlohmann::json& payload) { bridge_.emit(event, payload); }

 private:
  void offer_startup_document(const std::string& path, Commands& commands);
  // The view's own start-up moments: made, and the page's first bytes taken (committed).
  void trace_loading(WebKitWebView* view, const Trace& trace);

  PageScheme scheme_;
  WebBridge bridge_;
  WebKitWebView* view_ = nullptr;
  Trace trace_;
};

}  // namespace lumvo
