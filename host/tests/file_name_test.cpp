// The last component of a path given by the page.
#include <gtest/gtest.h>

#include "file_name.h"

namespace lumvo {
namespace {

TEST(FileNameOf, LastNormalComponentOrThePathUnchanged) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\a\\b.ofd", "b.ofd"},
      {"C:\\", "C:\\"},
      {"C:", "C:"},
      {"/", "/"},
      {"", ""},
      {"/home/u/发票.ofd", "发票.ofd"},
      {"/home/u/dir/", "dir"},
      {"a/b\\c.pdf", "c.pdf"},
      {"x.pdf", "x.pdf"},
      {"/a/..", "/a/.."},
      {"/a/b/.", "b"},
      {"/a/bad\xff", "/a/bad\xff"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(file_name_of(path), name) << path;
}

}  // namespace
}  // namespace lumvo
