// Where the web view may go: it stays on the app's own pages. Web links the user follows
// open in the system browser; everything else (other schemes, dropped files, scripts
// navigating away, new windows) is refused.
#pragma once
#include <string>

namespace lumvo {

inline constexpr const char* kOwnPagePrefix = "lumvo://app/";

enum class NavigationVerdict { Allow, OpenInBrowser, Refuse };

// True for the addresses of the app's own pages.
bool is_own_page(const std::string& uri);

NavigationVerdict navigation_verdict(const std::string& uri, bool new_window, bool user_gesture);

}  // namespace lumvo
