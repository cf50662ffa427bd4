// Serving the compiled-in page files: lookup, decompression and content types.
#include <gtest/gtest.h>

#include "assets.h"

namespace lumvo {
namespace {

// Checks lookup in the compiled-in table and the choice of content type by path. The first test
// compares decompressed bytes exactly, so a change to the fixture page needs the same change here.
// The second calls content_type_for alone, with paths that need not exist in the table.
TEST(AssetServing, ServesEntriesDecompressedAndRefusesEverythingElse) {
  const AssetTable table = compiled_assets();  // built from host/tests/fixtures/page
  const auto index = find_asset(table, "/index.html");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->bytes, "<!doctype html><title>fixture</title><p>你好</p>\n");
  EXPECT_EQ(index->content_type, "text/html; charset=utf-8");

  // Query and fragment do not take part in the lookup.
  const auto css = find_asset(table, "/css/app.css?v=2#top");
  ASSERT_TRUE(css);
  EXPECT_EQ(css->bytes, "body{color:red}\n");

  // Paths must match an entry whole: no missing slash is added, no ".." resolved, and "/" does not
  // stand for the index page.
  for (const char* path : {"/missing.js", "/index.htm", "index.html", "/../index.html", "/css", "/", ""})
    EXPECT_FALSE(find_asset(table, path)) << path;
}

// Case is ignored, and a dot in a folder name, as in "/dir.v2/file", does not start an extension.
TEST(AssetServing, ContentTypesFollowTheExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/css/app.css", "text/css; charset=utf-8"},
      {"/js/app.js", "text/javascript; charset=utf-8"},
      {"/img/logo.PNG", "image/png"},
      {"/vendor/standard_fonts/LiberationSans-Regular.ttf", "font/ttf"},
      {"/vendor/standard_fonts/FoxitSans.pfb", "application/x-font-type1"},
      {"/LICENSE.txt", "text/plain; charset=utf-8"},
      {"/a.json", "application/json"},
      {"/img/icon.svg", "image/svg+xml"},
      {"/vendor/cmaps/UniGB-UCS2-H.bcmap", "application/octet-stream"},
      {"/noextension", "application/octet-stream"},
      {"/dir.v2/file", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

}  // namespace
}  // namespace lumvo
