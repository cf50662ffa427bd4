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
