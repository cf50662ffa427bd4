// The page side of the host (see web_bridge.h).
#include "web_bridge.h"

#include "bridge_script.h"
#include "callback_guard.h"
#include "navigation.h"
#include "random_token.h"

#include <cstring>
#include <memory>
#include <utility>

namespace lumvo {

using nlohmann::json;

// Holds what an asynchronous answer needs until the command replies.
struct PendingReply {
  // Takes its own references on the reply and the context, since a command may answer after
  // WebKit's signal handler has returned. The destructor gives both back.
  PendingReply(WebKitScriptMessageReply* r, JSCValue* v)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(jsc_value_get_context(v)))) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  ~PendingReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
  bool sent = false;
  void send(const json& message) {
    // The first answer wins and later ones are dropped, so install() can send its fallback error
    // without asking whether the command had already answered.
    if (std::exchange(sent, true)) return;
    // Text that is not valid UTF-8 gets replacement characters; the default error handler would
    // throw here, before the answer is sent.
    const std::string text = message.dump(-1, ' ', false, json::error_handler_t::replace);
    JSCValue* value = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  }
};

namespace {

// The page reaches this as window.webkit.messageHandlers.lumvo; the signal detail in install()
// spells the same name and must change with it.
constexpr const char* kHandlerName = "lumvo";

std::string string_of(JSCValue* value) {
  gchar* text = jsc_value_to_string(value);
  std::string s(text);
  g_free(text);
  return s;
}

// A message is a JSON text, or an array of the JSON text and the long string arguments
// that it names as {"$long": n} (n from 1).
json read_message(JSCValue* value) {
  // Parsing without exceptions turns bad JSON into a discarded value, which is no object, so
  // on_message refuses it.
  if (jsc_value_is_string(value)) return json::parse(string_of(value), nullptr, false);
  if (!jsc_value_is_array(value)) return json();
  auto part = [value](unsigned i) {
    JSCValue* v = jsc_value_object_get_property_at_index(value, i);
    std::optional<std::string> s = jsc_value_is_string(v) ? std::optional(string_of(v)) : std::nullopt;
    g_object_unref(v);
    return s;
  };
  const auto text = part(0);
  json message = text ? json::parse(*text, nullptr, false) : json();
  if (!message.is_object() || !message.contains("args") || !message["args"].is_object()) return message;
  for (auto& [key, arg] : message["args"].items()) {
    // Only direct members of args are looked at. With the array [text, "abc"] and args {"data":
    // {"$long": 1}}, data becomes "abc"; an object with a second member stays ordinary data.
    if (!arg.is_object() || arg.size() != 1 || !arg.contains("$long") || !arg["$long"].is_number_unsigned()) continue;
    const auto index = arg["$long"].get<std::uint64_t>();
    // Element 0 is the JSON text itself, and the upper bound keeps the narrowing to unsigned
    // exact. A placeholder skipped here stays in args unchanged.
    if (index == 0 || index > 1024) continue;
    if (auto long_text = part(static_cast<unsigned>(index))) arg = std::move(*long_text);
  }
  return message;
}

// The search resumes behind the inserted text, so a mark contained in `text` is not replaced again
// and cannot keep the loop going.
std::string replaced(std::string script, const std::string& mark, const std::string& text) {
  for (auto at = script.find(mark); at != std::string::npos; at = script.find(mark, at + text.size()))
    script.replace(at, mark.size(), text);
  return script;
}

std::string with_key(std::string script, const std::string& key) { return replaced(std::move(script), kBridgeKeyMark, key); }

void add_top_frame_script(WebKitUserContentManager* manager, const std::string& source) {
  const gchar* allow[] = {"lumvo://app/*", nullptr};
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

// Integers from 0 to 255 pass; 256, -1, 1.5 and "12" give nothing. The range is checked before the
// cast, which would turn 256 into 0.
std::optional<std::uint8_t> channel_value(const json& v) {
  if (!v.is_number_integer()) return std::nullopt;
  const auto n = v.get<std::int64_t>();
  if (n < 0 || n > 255) return std::nullopt;
  return static_cast<std::uint8_t>(n);
}

}  // namespace

WebBridge::WebBridge(PageScheme& scheme, Commands& commands, Window& window)
    : scheme_(scheme), commands_(commands), window_(window), key_(random_token()) {}

// Reads on_trace_ and the startup document once, so both must be set before this call.
void WebBridge::install(WebKitUserContentManager* manager) {
  if (on_trace_) add_top_frame_script(manager, with_key(kTraceScript, key_));
  // ASCII-only JSON: a valid script expression whatever the path holds
  const std::string startup = startup_document_.is_null() ? "null" : startup_document_.dump(-1, ' ', true);
  // The key goes in first: a startup path that happens to contain the key's mark is then left as
  // it is.
  add_top_frame_script(manager, replaced(with_key(kBridgeScript, key_), kStartupDocumentMark, startup));
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::lumvo",
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                  gpointer self) -> gboolean {
                     auto pending = std::make_shared<PendingReply>(reply, value);
                     // Stays false when on_message does not run to its end, so that the page still
                     // gets an answer.
                     bool handled = false;
                     guard_callback("command", [&] {
                       static_cast<WebBridge*>(self)->on_message(value, pending);
                       handled = true;
                     });
                     if (!handled) pending->send({{"ok", false}, {"error", "命令处理失败"}});
                     return TRUE;
                   }),
                   this);
}

// Judges the address the view shows now, and says no until guard_navigation has set the view.
bool WebBridge::from_own_origin() const {
  const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  return uri && is_own_page(uri);
}

// Checks come in order: origin, key, then kind. A message from a foreign address is not even
// parsed; it becomes null and meets the same refusal as one with a wrong key.
void WebBridge::on_message(JSCValue* value, const std::shared_ptr<PendingReply>& pending) {
  json message = from_own_origin() ? read_message(value) : json();
  const auto key = message.is_object() ? message.find("key") : message.end();
  if (!message.is_object() || key == message.end() || !key->is_string() || key->get_ref<const std::string&>() != key_)
    return pending->send({{"ok", false}, {"error", "命令只接受来自本程序主页面的请求"}});
  if (!message.contains("kind") || !message["kind"].is_string())
    return pending->send({{"ok", false}, {"error", "命令格式无效"}});

  // Without a trace listener this falls through to the last check, where a kind other than
  // "invoke" is refused.
  if (message["kind"] == "trace" && on_trace_) {
    const json& at = message.value("at", json());
    std::optional<std::uint64_t> at_ms;
    if (at.is_number() && at.get<double>() > 0) at_ms = static_cast<std::uint64_t>(at.get<double>());
    on_trace_(message["what"].is_string() ? message["what"].get<std::string>() : std::string("?"), at_ms);
    return pending->send({{"ok", true}, {"value", nullptr}});
  }
  if (message["kind"] == "background") {
    const json rgba = message.value("rgba", json());
    std::optional<std::uint8_t> c[4];
    // An array of the wrong length leaves all four channels empty; [0, 0, 0, 256] leaves only the
    // last empty. Both end in the error below.
    for (int i = 0; i < 4 && rgba.is_array() && rgba.size() == 4; ++i) c[i] = channel_value(rgba[i]);
    if (!c[0] || !c[1] || !c[2] || !c[3])
      return pending->send({{"ok", false}, {"error", "背景颜色应为四个 0–255 的整数"}});
    window_.set_background({*c[0], *c[1], *c[2], *c[3]});
    return pending->send({{"ok", true}, {"value", nullptr}});
  }
  if (message["kind"] != "invoke" || !message.contains("name") || !message["name"].is_string())
    return pending->send({{"ok", false}, {"error", "命令格式无效"}});

  // Cleared before it is called, so it runs for the first well-formed invoke and not again, even
  // if the call leads back here.
  if (on_first_command) std::exchange(on_first_command, nullptr)();
  if (on_trace_) on_trace_(std::string("command-").append(message["name"].get<std::string>()), std::nullopt);
  // The answer may come after this function has returned: the lambda shares ownership of the reply
  // but only refers to the scheme, which must outlive the commands still running.
  PageScheme& scheme = scheme_;
  json args = message.contains("args") ? std::move(message["args"]) : json::object();
  commands_.dispatch(message["name"].get<std::string>(), std::move(args),
                     [pending, &scheme](CommandOutcome outcome) {
                       switch (outcome.kind) {
                         case CommandOutcome::Kind::Value:
                           return pending->send({{"ok", true}, {"value", std::move(outcome.value)}});
                         case CommandOutcome::Kind::Bytes:
                           // Bytes stay out of the JSON: the scheme keeps them and the page gets a
                           // token for them.
                           return pending->send({{"ok", true}, {"token", scheme.hold_bytes(std::move(outcome.bytes))}});
                         case CommandOutcome::Kind::Error:
                           return pending->send({{"ok", false}, {"error", outcome.error}});
                       }
                     });
}

// An event sent before guard_navigation has set the view is dropped. emit("x", {"n": 1}) calls
// window.__lumvoHostEvent("x", {"n":1}), or does nothing in a page that has not defined the
// function.
void WebBridge::emit(const std::string& event, const json& payload) {
  if (!view_) return;
  std::string script = "window.__lumvoHostEvent && window.__lumvoHostEvent(";
  script += json(event).dump();
  script += ", ";
  script += payload.dump(-1, ' ', false, json::error_handler_t::replace);
  script += ");";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void WebBridge::guard_navigation(WebKitWebView* view, GtkWindow* parent) {
  view_ = view;
  parent_ = parent;
  g_signal_connect(view, "decide-policy",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer self) -> gboolean {
                     // A response decision is not a navigation decision, so it must leave before
                     // the cast below; FALSE lets WebKit apply its default.
                     if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
                     auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
                     WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
                     const std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                     const auto verdict =
                         navigation_verdict(uri, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION,
                                            webkit_navigation_action_is_user_gesture(action));
                     if (verdict == NavigationVerdict::Allow) {
                       webkit_policy_decision_use(decision);
                       return TRUE;
                     }
                     // Only Allow loads in the view. OpenInBrowser hands the address to the
                     // desktop, then is ignored here like the remaining verdicts.
                     if (verdict == NavigationVerdict::OpenInBrowser)
                       gtk_show_uri_on_window(static_cast<WebBridge*>(self)->parent_, uri.c_str(), GDK_CURRENT_TIME,
                                              nullptr);
                     webkit_policy_decision_ignore(decision);
                     return TRUE;
                   }),
                   this);
}

}  // namespace lumvo
