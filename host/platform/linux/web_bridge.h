// The page side of the host: injects HostBridge into the app's top document, routes the
// page's commands to the command set (only those sent through that bridge), emits events
// to page listeners, and keeps the web view on the app's origin.
#pragma once
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "commands.h"
#include "page_scheme.h"
#include "platform/window.h"

namespace lumvo {

struct PendingReply;

class WebBridge {
 public:
  // A start-up mark: its name, and the wall-clock time (ms since the epoch) at which the page
  // reached it when the page says so (else the time it arrives is meant).
  using TraceSink = std::function<void(const std::string& what, std::optional<std::uint64_t> at_ms)>;

  WebBridge(PageScheme& scheme, Commands& commands, Window& window);

  // Adds the bridge script and the message handler; call before the view is created.
  void install(WebKitUserContentManager* manager);
  // Keeps the view on the app's origin; http(s) links go to the system browser.
  void guard_navigation(WebKitWebView* view, GtkWindow* parent);
  void emit(const std::string& event, const nlohmann::json& payload);

  // Before install(): the page may take the document the program was started with without
  // asking, its bytes at `token` on the scheme (read meanwhile).
  void offer_startup_document(const std::string& path, const std::string& token) {
    startup_document_ = {{"path", path}, {"token", token}};
  }

  // Called once, when the page sends its first command.
  std::function<void()> on_first_command;
  // Before install(): the page reports when its scripts start, when read_file's bytes have
  // arrived and its own start-up marks, for the launch benchmarks.
  void enable_tracing(TraceSink on_trace) { on_trace_ = std::move(on_trace); }

 private:
  void on_message(JSCValue* value, const std::shared_ptr<PendingReply>& pending);
  bool from_own_origin() const;

  PageScheme& scheme_;
  Commands& commands_;
  Window& window_;
  WebKitWebView* view_ = nullptr;
  GtkWindow* parent_ = nullptr;
  TraceSink on_trace_;
  std::string key_;  // written into the bridge script; every message must carry it
  nlohmann::json startup_document_;  // written into the bridge script; null when none is offered
};

}  // namespace lumvo
