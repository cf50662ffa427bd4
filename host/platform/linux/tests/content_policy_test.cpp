// The page's Content-Security-Policy: fixed sources, and the inline scripts of our own HTML
// allowed by their hashes (each checked against a digest computed apart).
#include <gtest/gtest.h>

#include "platform/linux/content_policy.h"

namespace lumvo {
namespace {

TEST(ContentPolicy, InlineScriptsOfAPageAreAllowedByTheirHashOnly) {
  const std::string html =
      "<!doctype html><head><SCRIPT>  console.log(1);\n</SCRIPT>"
      "<script type=\"module\" src=\"js/app/main.js\"></script>"
      "<script src=\"a.js\">ignored</script><script>x()</script></head>";
  // sha256 of "  console.log(1);\n" and of "x()", base64
  EXPECT_EQ(inline_script_hashes(html), (std::vector<std::string>{"'sha256-Rhztbz5JiWE1z2iD49ZY+NVQ7hKb6UqzcTjWAdXxUGs='",
                                                                  "'sha256-D6IGS8VMvCoyaR/l0h9tERrBTATY01CoPS7l6xDv0kI='"}));
  EXPECT_EQ(inline_script_hashes("<script>unclosed"), std::vector<std::string>{});

  const std::string page = content_policy_for(html, "text/html; charset=utf-8");
  EXPECT_NE(page.find("script-src lumvo: 'sha256-Rhztbz5JiWE1z2iD49ZY+NVQ7hKb6UqzcTjWAdXxUGs=' 'sha256-"), std::string::npos)
      << page;
  EXPECT_EQ(content_policy_for(html, "text/javascript"), kContentSecurityPolicy) << "only HTML carries inline scripts";
  for (const char* strict : {"default-src 'none'", "style-src lumvo:;", "style-src-elem lumvo:;", "frame-ancestors 'none'"})
    EXPECT_NE(page.find(strict), std::string::npos) << strict;
  EXPECT_EQ(page.find("unsafe-eval"), std::string::npos);
  EXPECT_EQ(page.find("'unsafe-inline'"), page.find("style-src-attr 'unsafe-inline'") + 15) << "only style attributes";
}

}  // namespace
}  // namespace lumvo
