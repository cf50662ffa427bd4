// The web view stays on the app's own pages.
#include <gtest/gtest.h>

#include "navigation.h"

namespace lumvo {
namespace {

TEST(Navigation, OnlyOwnPagesLoadAndFollowedWebLinksGoToTheBrowser) {
  using V = NavigationVerdict;
  const struct {
    const char* uri;
    bool new_window;
    bool gesture;
    V expected;
  } cases[] = {
      {"lumvo://app/index.html", false, false, V::Allow},
      {"lumvo://app/index.html?src=a.ofd&page=2", false, true, V::Allow},
      {"lumvo://app/index.html", true, true, V::Refuse},          // no second window, even of our own
      {"lumvo://app.evil/index.html", false, false, V::Refuse},
      {"lumvo://other/index.html", false, false, V::Refuse},
      {"file:///home/u/dropped.ofd", false, true, V::Refuse},      // a dropped file never replaces the page
      {"https://example.com/", false, true, V::OpenInBrowser},
      {"HTTPS://example.com/", true, true, V::OpenInBrowser},
      {"http://example.com/", false, false, V::Refuse},           // a script cannot send the view away
      {"javascript:alert(1)", false, true, V::Refuse},
      {"data:text/html,<p>x", false, true, V::Refuse},
      {"blob:lumvo://app/1234", false, true, V::Refuse},
      {"about:blank", false, false, V::Refuse},
      {"mailto:a@b.c", false, true, V::Refuse},
  };
  for (const auto& c : cases) EXPECT_EQ(navigation_verdict(c.uri, c.new_window, c.gesture), c.expected) << c.uri;
}

}  // namespace
}  // namespace lumvo
