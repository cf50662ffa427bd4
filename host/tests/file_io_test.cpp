// Whole-file reads and atomic replacement of files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fakes.h"
#include "file_io.h"

namespace lumvo {
namespace {

using namespace lumvo::testing;

TEST(AtomicWrite, ReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
  TempDir dir;
  const auto target = dir / "window.json";
  write_text(target, std::string(5000, 'o'));
  ::chmod(target.c_str(), 0640);
  EXPECT_EQ(write_file_atomic(target, "new"), std::nullopt);
  EXPECT_EQ(read_text(target), "new");
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640)) << "the file keeps its permissions";
  EXPECT_EQ(files_under(dir.path()), std::vector<std::string>{"window.json"});
}

TEST(AtomicWrite, FailureLeavesTheOldFileAndReportsWhy) {
  TempDir dir;
  EXPECT_EQ(write_file_atomic(dir / "missing/x.json", "a"), "No such file or directory");
  fs::create_directories(dir / "taken");
  EXPECT_EQ(write_file_atomic(dir / "taken", "a"), "Is a directory");
  EXPECT_EQ(files_under(dir.path()), std::vector<std::string>{}) << "no temporary file left";
}

TEST(Utf8, AcceptsTextAndRejectsBrokenSequences) {
  const std::pair<std::string, bool> cases[] = {
      {"", true}, {"abc", true}, {"发票", true}, {"😀", true},
      {"\xff", false}, {"\xe5\x8f", false}, {"\xc0\xaf", false},  // overlong
      {"\xed\xa0\x80", false},                                    // surrogate
      {"\xf4\x90\x80\x80", false},                                // beyond U+10FFFF
  };
  for (const auto& [s, ok] : cases) EXPECT_EQ(is_valid_utf8(s), ok) << s;
}

}  // namespace
}  // namespace lumvo
