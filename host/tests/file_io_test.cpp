// Whole-file reads and atomic replacement of files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

#include "fakes.h"
#include "file_io.h"

namespace lumvo {
namespace {

using namespace lumvo::testing;

// Runs whole-file reads, atomic writes and the UTF-8 check, with real files in a temporary folder.
// A write answers with an optional error text, so nullopt is success; a read answers with optional
// bytes and an error text. The tests that touch the disk each build their own TempDir, so none
// depends on what another left there.
TEST(AtomicWrite, ReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
  TempDir dir;
  const auto target = dir / "window.json";
  // The old text is far longer than the new one, so bytes left over from writing in place would
  // show in the comparison with "new".
  write_text(target, std::string(5000, 'o'));
  ::chmod(target.c_str(), 0640);
  EXPECT_EQ(write_file_atomic(target, "new"), std::nullopt);
  EXPECT_EQ(read_text(target), "new");
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640)) << "the file keeps its permissions";
  EXPECT_EQ(files_under(dir.path()), std::vector<std::string>{"window.json"});
}

TEST(AtomicWrite, FailureLeavesTheOldFileAndReportsWhy) {
  TempDir dir;
  EXPECT_EQ(write_file_atomic(dir / "missing/x.json", "a"), "文件不存在");
  fs::create_directories(dir / "taken");
  EXPECT_EQ(write_file_atomic(dir / "taken", "a"), "这是一个文件夹");
  // The folder `taken` still exists here, so the empty list counts files only.
  EXPECT_EQ(files_under(dir.path()), std::vector<std::string>{}) << "no temporary file left";
}

TEST(ReadWholeFile, ReadsRegularFilesOnlyAndNeverWaitsOnOthers) {
  TempDir dir;
  write_text(dir / "doc.ofd", "PK");
  ASSERT_EQ(::mkfifo((dir / "pipe.ofd").c_str(), 0600), 0);
  // Following the link reaches a device that never ends. The kind of the link's target has to be
  // checked before reading, or the read would not finish.
  fs::create_symlink("/dev/zero", dir / "zero.ofd");
  fs::create_directories(dir / "folder.ofd");
  // A FIFO with no writer would block a plain open for good: the read runs apart, and the
  // test fails instead of hanging.
  auto read = [&](const std::string& name) {
    auto done = std::async(std::launch::async, [path = dir / name] { return read_whole_file(path); });
    if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      // A future from std::async joins its thread when destroyed, so returning after the timeout
      // would hang on the stuck read. _exit runs no destructors.
      ADD_FAILURE() << name << " is still being read";
      ::_exit(1);  // the reading thread cannot be stopped
    }
    return done.get();
  };
  EXPECT_EQ(read("doc.ofd").bytes, "PK");
  const std::pair<const char*, const char*> refused[] = {
      {"pipe.ofd", "不是普通文件"},
      {"zero.ofd", "不是普通文件"},
      {"folder.ofd", "这是一个文件夹"},
      {"missing.ofd", "文件不存在"},
  };
  for (const auto& [name, why] : refused) {
    const auto r = read(name);
    EXPECT_FALSE(r.bytes) << name;
    EXPECT_EQ(r.error, why) << name;
  }
}

TEST(ReadWholeFile, RefusesAFileOverTheLimitBeforeReadingIt) {
  TempDir dir;
  const auto big = dir / "big.pdf";
  write_text(big, "");
  ASSERT_EQ(::truncate(big.c_str(), (3ll << 20) + 1), 0);  // sparse: costs no disk
  const auto r = read_whole_file(big, 3ull << 20);
  EXPECT_FALSE(r.bytes);
  // 3 MiB plus one byte is shown as 4 MB: the size is rounded up, so the message cannot show a
  // size equal to the limit.
  EXPECT_EQ(r.error, "文件过大：4 MB，上限为 3 MB");
  EXPECT_EQ(read_whole_file(big, 4ull << 20).bytes->size(), (3u << 20) + 1);
  EXPECT_EQ(read_whole_file(big).bytes->size(), (3u << 20) + 1) << "within the default limit for small files";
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
