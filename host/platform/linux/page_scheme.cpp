// The lumvo scheme (see page_scheme.h).
#include "page_scheme.h"

#include "callback_guard.h"
#include "content_policy.h"
#include "random_token.h"

namespace lumvo {

namespace {

// Answers the page's requests for lumvo addresses. serve() strips the page origin, sends paths
// under kBytesPrefix to held_, where tokens from hold_bytes() and promise_bytes() name the bytes,
// and looks up the others in the asset table. Each answer goes through respond(), which adds the
// no-store and content policy headers and releases the caller's reference to the body. Issuing or
// filling a token also starts a timer that sweeps out expired bytes.
void respond(WebKitURISchemeRequest* request, GBytes* body, const char* type, int status, const char* phrase,
             const std::string& policy = kContentSecurityPolicy) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, status, phrase);
  webkit_uri_scheme_response_set_content_type(response, type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  soup_message_headers_append(headers, "Content-Type", type);
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

// Wraps the string without copying its bytes. The string object itself must live on the heap,
// since a short string keeps its characters inside the object; the free function deletes it when
// the last GBytes reference goes.
GBytes* bytes_from(std::string&& s) {
  auto* owned = new std::string(std::move(s));
  return g_bytes_new_with_free_func(owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); },
                                    owned);
}

void not_found(WebKitURISchemeRequest* request) {
  respond(request, g_bytes_new_static("not found", 9), "text/plain; charset=utf-8", 404, "Not Found");
}

void failed(WebKitURISchemeRequest* request) {
  respond(request, g_bytes_new_static("failed", 6), "text/plain; charset=utf-8", 500, "Internal Server Error");
}

}  // namespace

void PageScheme::register_on(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(
      context, kScheme,
      [](WebKitURISchemeRequest* request, gpointer self) {
        // Stays false when serve() throws, and the request is then answered with a 500 instead of
        // being left hanging.
        bool served = false;
        guard_callback("page file", [&] {
          static_cast<PageScheme*>(self)->serve(request);
          served = true;
        });
        if (!served) failed(request);
      },
      this,
      nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure makes WebKit treat the scheme as it does HTTPS, not as insecure content; CORS-enabled
  // lets it take part in cross-origin requests.
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

std::string PageScheme::hold_bytes(std::string bytes) {
  std::string token = random_token();
  held_.hold(token, std::move(bytes), std::chrono::steady_clock::now());
  drop_expired_later();
  return token;
}

std::string PageScheme::promise_bytes() {
  std::string token = random_token();
  held_.promise(token, std::chrono::steady_clock::now());
  drop_expired_later();
  return token;
}

void PageScheme::keep_bytes(const std::string& token, std::optional<std::string> bytes) {
  held_.keep(token, std::move(bytes), std::chrono::steady_clock::now());
  drop_expired_later();
}

// Bytes the page never fetches (it reloaded, say) are let go soon after their time.
void PageScheme::drop_expired_later() {
  // The extra second makes the sweep run after the lifetime is over, not right at its edge.
  g_timeout_add_seconds(
      static_cast<guint>(HeldBytes::kLifetime.count()) + 1,
      [](gpointer self) -> gboolean {
        static_cast<PageScheme*>(self)->held_.drop_expired(std::chrono::steady_clock::now());
        return G_SOURCE_REMOVE;
      },
      this);
}

void PageScheme::serve(WebKitURISchemeRequest* request) {
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  const std::string origin = std::string(kPageOrigin) + "/";
  if (uri.rfind(origin, 0) != 0) return not_found(request);
  std::string path = "/";
  path += uri.substr(origin.size());

  if (path.rfind(kBytesPrefix, 0) == 0) {
    // answered now, or once promised bytes have been read
    g_object_ref(request);
    // The callback may run after serve() has returned, so it captures the request pointer by value
    // and relies on the reference taken above.
    held_.take(
        path.substr(std::string(kBytesPrefix).size()),
        [request](std::optional<std::string> bytes) {
          // Bytes that never came, such as those of a failed read, end as a 404.
          if (bytes) respond(request, bytes_from(std::move(*bytes)), "application/octet-stream", 200, "OK");
          else not_found(request);
          // Balances the reference taken before take(), on both outcomes.
          g_object_unref(request);
        },
        std::chrono::steady_clock::now());
    return;
  }
  auto asset = find_asset(assets_, path);
  if (!asset) return not_found(request);
  const std::string type = asset->content_type;
  // Worked out before the next statement moves the asset's bytes away.
  const std::string policy = content_policy_for(asset->bytes, type);
  respond(request, bytes_from(std::move(asset->bytes)), type.c_str(), 200, "OK", policy);
}

}  // namespace lumvo
