// Atomic replacement of files in real folders: links are followed, read-only files kept,
// and no temporary file outlives its write, not even a write that is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "atomic_write.h"
#include "fakes.h"

namespace lumvo {
namespace {

using namespace lumvo::testing;

// Runs write_file_atomic on real files in fresh folders and checks both its answer, std::nullopt
// for success or else an error text, and what is left in the folder afterwards. Tests that loop
// over kBothKinds hold the unnamed and the named temporary file to the same results. The clean-up
// tests use real processes: an ended one lends its id to stale names, and a child is killed in the
// middle of a write.
const TemporaryKind kBothKinds[] = {TemporaryKind::Unnamed, TemporaryKind::Named};

// Every entry of a folder tree but the folders, by the name it has there; links show as
// "name -> target", so a link replaced by a file shows.
std::vector<std::string> entries(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = e.path().lexically_relative(root).string();
    // Links are tested first because is_directory follows them: a link to a folder would otherwise
    // be left out.
    if (e.is_symlink()) out.push_back(name + " -> " + fs::read_symlink(e.path()).string());
    else if (!e.is_directory()) out.push_back(name);
  }
  // Directory iteration has no defined order, so the names are sorted for comparison.
  std::sort(out.begin(), out.end());
  return out;
}

// The id of a process that has ended (and been reaped).
pid_t ended_process() {
  const pid_t child = ::fork();
  // _exit ends the child without running the exit handlers or flushing the buffers it copied from
  // the test process. The parent then reaps it, as an unreaped child's id still counts as
  // existing.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(AtomicWrite, WritesThroughSymbolicLinksAndKeepsThem) {
  for (const auto kind : kBothKinds) {
    TempDir dir;
    write_text(dir / "dotfiles/mimeapps.list", "old");
    fs::create_directories(dir / "config");
    fs::create_symlink("../dotfiles/mimeapps.list", dir / "config/mimeapps.list");  // relative, as dotfile managers make them
    fs::create_symlink(dir / "config/mimeapps.list", dir / "chained.list");
    // The target passes through "nowhere", which must exist before ".." can be resolved; the
    // folder is therefore made before the write below.
    fs::create_symlink(dir / "nowhere/../new.json", dir / "dangling.json");

    EXPECT_EQ(write_file_atomic(dir / "config/mimeapps.list", "new", kind), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(dir / "config/mimeapps.list")) << "the link stays a link";
    EXPECT_EQ(read_text(dir / "dotfiles/mimeapps.list"), "new");
    EXPECT_EQ(write_file_atomic(dir / "chained.list", "newer", kind), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(dir / "chained.list"));
    EXPECT_EQ(read_text(dir / "dotfiles/mimeapps.list"), "newer");
    fs::create_directories(dir / "nowhere");
    EXPECT_EQ(write_file_atomic(dir / "dangling.json", "{}", kind), std::nullopt) << "a link to a file not made yet";
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.json"));
    EXPECT_EQ(read_text(dir / "new.json"), "{}");
    EXPECT_EQ(entries(dir.path()),
              (std::vector<std::string>{"chained.list -> " + (dir / "config/mimeapps.list").string(),
                                        "config/mimeapps.list -> ../dotfiles/mimeapps.list",
                                        "dangling.json -> " + (dir / "nowhere/../new.json").string(),
                                        "dotfiles/mimeapps.list", "new.json"}));
  }
}

TEST(AtomicWrite, ALoopOfLinksIsAnError) {
  TempDir dir;
  fs::create_symlink(dir / "b", dir / "a");
  fs::create_symlink(dir / "a", dir / "b");
  // The text is describe_errno's phrase for ELOOP.
  EXPECT_EQ(write_file_atomic(dir / "a", "x"), "符号链接层数过多");
  EXPECT_TRUE(fs::is_symlink(dir / "a"));
}

TEST(AtomicWrite, ARefusedReadOnlyFileKeepsItsContent) {
  for (const auto kind : kBothKinds) {
    TempDir dir;
    write_text(dir / "kept.pdf", "old");
    ::chmod((dir / "kept.pdf").c_str(), 0444);
    fs::create_symlink(dir / "kept.pdf", dir / "link.pdf");
    // Replacing a file by rename needs write permission on the folder, not on the file, so the
    // mode 0444 alone would not prevent it. The refusal must hold through a link too.
    EXPECT_EQ(write_file_atomic(dir / "kept.pdf", "new", kind), "目标文件为只读，未覆盖");
    EXPECT_EQ(write_file_atomic(dir / "link.pdf", "new", kind), "目标文件为只读，未覆盖");
    EXPECT_EQ(read_text(dir / "kept.pdf"), "old");
    EXPECT_EQ(fs::status(dir / "kept.pdf").permissions(), fs::perms(0444));
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"kept.pdf", "link.pdf -> " + (dir / "kept.pdf").string()}));
  }
}

TEST(AtomicWrite, TheNamedWayAlsoReplacesAndLeavesNothing) {
  TempDir dir;
  write_text(dir / "state.json", "old");
  ::chmod((dir / "state.json").c_str(), 0600);
  EXPECT_EQ(write_file_atomic(dir / "state.json", "new", TemporaryKind::Named), std::nullopt);
  EXPECT_EQ(read_text(dir / "state.json"), "new");
  // The replacement is a new file, so the old mode has to be carried over; a default mode could
  // open a private file to others.
  EXPECT_EQ(fs::status(dir / "state.json").permissions(), fs::perms(0600));
  // A missing parent folder is an error; it is not created.
  EXPECT_EQ(write_file_atomic(dir / "missing/x.json", "a", TemporaryKind::Named), "文件不存在");
  EXPECT_EQ(files_under(dir.path()), std::vector<std::string>{"state.json"});
}

TEST(AtomicWrite, TemporariesOfEndedWritersAreRemovedByTheNextWriteThere) {
  TempDir dir;
  const std::string dead = std::to_string(ended_process());
  // The parent process runs on during the test, so its id stands for a writer still at work.
  const std::string alive = std::to_string(::getppid());
  // Names with a process id are judged by whether that process lives. The last one has no id and
  // is judged by age, which is why its time is set back below.
  const std::vector<std::string> stale = {".report.pdf.tmp-" + dead + "-a1B2c3", ".window.json.tmp-" + dead + "-zzzzzz",
                                          ".old.pdf.tmp-Xy12Ab"};
  const std::vector<std::string> kept = {".report.pdf.tmp-" + alive + "-a1B2c3",  // its writer may still be working
                                         ".fresh.pdf.tmp-Qw34Er",                 // older version, but written just now
                                         ".notes.tmp-" + dead,                    // not one of ours
                                         "report.pdf.tmp-" + dead + "-a1B2c3", "photo.tmp-abcdef"};
  for (const auto& name : stale) write_text(dir / name, std::string(1000, 'x'));
  for (const auto& name : kept) write_text(dir / name, "x");
  const auto two_hours_ago = fs::file_time_type::clock::now() - std::chrono::hours(2);
  fs::last_write_time(dir / ".old.pdf.tmp-Xy12Ab", two_hours_ago);

  for (const auto& name : stale) EXPECT_TRUE(is_stale_temporary(name, dir.path())) << name;
  for (const auto& name : kept) EXPECT_FALSE(is_stale_temporary(name, dir.path())) << name;
  // Writing any file cleans the whole folder, not just temporaries of the same name.
  EXPECT_EQ(write_file_atomic(dir / "other.json", "{}"), std::nullopt);
  auto expected = kept;
  expected.push_back("other.json");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files_under(dir.path()), expected);
}

TEST(AtomicWrite, AWriterKilledMidWayLeavesNothingBehind) {
  TempDir dir;
  // A child saves a large file again and again; it is killed once the file being written
  // shows among its open files, in the middle of a write.
  const pid_t child = ::fork();
  if (child == 0) {
    // 64 << 20 is 67,108,864 bytes, large enough for a write to be caught by polling every 5 ms.
    const std::string big(64 << 20, 'x');
    for (;;) write_file_atomic(dir / "big.pdf", big);
  }
  const std::string fds = "/proc/" + std::to_string(child) + "/fd";
  bool writing = false;
  // At most 2000 waits of 5 ms, about ten seconds, before giving up.
  for (int i = 0; i < 2000 && !writing; ++i) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fds, ec)) {
      // A descriptor may close between listing and reading; the error_code overload then gives an
      // empty path, which does not match.
      const auto target = fs::read_symlink(e.path(), ec).string();
      // The closing slash keeps a folder whose name merely begins the same from matching.
      // Descriptors of unnamed files also show a path inside their folder.
      if (target.rfind(dir.path().string() + "/", 0) == 0)
        writing = true;
    }
    if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // Asserted only after the child is killed and reaped, so a failure does not leave it running.
  ASSERT_TRUE(writing) << "the child never started a write";
  const auto left = files_under(dir.path());
  // big.pdf is there if an earlier round finished. left[0] is read only on failure, when the list
  // is not empty.
  EXPECT_TRUE(left.empty() || left == std::vector<std::string>{"big.pdf"}) << left.size() << " files, first " << left[0];
}

}  // namespace
}  // namespace lumvo
