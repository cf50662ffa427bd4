// The lumvo scheme: the compiled-in page files at lumvo://app/<path>, and the bytes that
// read_file hands the page, each at a one-time token address.
#pragma once
#include <webkit2/webkit2.h>

#include <chrono>
#include <map>
#include <string>

#include "assets.h"

namespace lumvo {

inline constexpr const char* kScheme = "lumvo";
inline constexpr const char* kPageOrigin = "lumvo://app";
inline constexpr const char* kPageEntry = "lumvo://app/index.html";
inline constexpr const char* kBytesPrefix = "/.host/bytes/";

// Sent with every response: the page runs only its own files. Scripts, styles and
// connections come from the app's scheme alone (no inline code, no eval); images and fonts
// also from blob: and data: addresses, which the engines make from document bytes (OFD
// images and seals, fonts, PDF.js); workers also from blob: (PDF.js's fallback); no frames,
// plugins or forms.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; script-src lumvo:; style-src lumvo:; img-src lumvo: blob: data:; "
    "font-src lumvo: blob: data:; connect-src lumvo: blob: data:; worker-src lumvo: blob:; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

class PageScheme {
 public:
  explicit PageScheme(AssetTable assets) : assets_(assets) {}

  // Registers the scheme (secure, CORS-enabled) on the context.
  void register_on(WebKitWebContext* context);

  // Keeps `bytes` for one fetch and returns the token that names them.
  std::string hold_bytes(std::string bytes);

 private:
  void serve(WebKitURISchemeRequest* request);
  void drop_expired();

  struct HeldBytes {
    std::string bytes;
    std::chrono::steady_clock::time_point expires;
  };
  AssetTable assets_;
  std::map<std::string, HeldBytes> held_;
};

}  // namespace lumvo
