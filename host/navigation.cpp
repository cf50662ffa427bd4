// Where the web view may go (see navigation.h).
#include "navigation.h"

#include <algorithm>
#include <cctype>

namespace lumvo {

namespace {

std::string scheme_of(const std::string& uri) {
  const auto colon = uri.find(':');
  std::string scheme = colon == std::string::npos ? "" : uri.substr(0, colon);
  // Schemes ignore case, so "HTTPS:" must match "https". The unsigned char parameter matters, as
  // tolower is undefined for negative values.
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme;
}

}  // namespace

bool is_own_page(const std::string& uri) { return uri.rfind(kOwnPagePrefix, 0) == 0; }

NavigationVerdict navigation_verdict(const std::string& uri, bool new_window, bool user_gesture) {
  // An own page asked for in a new window falls through and is refused, its scheme being neither
  // http nor https.
  if (!new_window && is_own_page(uri)) return NavigationVerdict::Allow;
  const std::string scheme = scheme_of(uri);
  if ((scheme == "http" || scheme == "https") && user_gesture) return NavigationVerdict::OpenInBrowser;
  return NavigationVerdict::Refuse;
}

}  // namespace lumvo
