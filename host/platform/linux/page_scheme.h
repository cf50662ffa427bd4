// The lumvo scheme: the compiled-in page files at lumvo://app/<path>, and the bytes that
// read_file hands the page, each at a one-time token address; the start-up document's
// bytes have theirs before they are read.
#pragma once
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "assets.h"
#include "held_bytes.h"

namespace lumvo {

inline constexpr const char* kScheme = "lumvo";
inline constexpr const char* kPageOrigin = "lumvo://app";
inline constexpr const char* kPageEntry = "lumvo://app/index.html";
inline constexpr const char* kBytesPrefix = "/.host/bytes/";


class PageScheme {
 public:
  explicit PageScheme(AssetTable assets) : assets_(assets) {}

  // Registers the scheme (secure, CORS-enabled) on the context.
  void register_on(WebKitWebContext* context);

  // Keeps `bytes` for one fetch and returns the token that names them.
  std::string hold_bytes(std::string bytes);
  // A token for bytes still being read; a fetch of it waits until `keep_bytes` (nothing:
  // the read failed, and the fetch fails).
  std::string promise_bytes();
  void keep_bytes(const std::string& token, std::optional<std::string> bytes);

 private:
  void serve(WebKitURISchemeRequest* request);
  void drop_expired_later();

  AssetTable assets_;
  HeldBytes held_;
};

}  // namespace lumvo
