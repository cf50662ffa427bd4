// Saves in pieces: the file appears only when committed, complete; a cancelled save, a page
// that goes away and a named temporary leave nothing behind; the commands' answers.
#include <gtest/gtest.h>

#include "commands.h"
#include "fakes.h"
#include "save_sessions.h"

namespace lumvo {
namespace {

using namespace lumvo::testing;
using nlohmann::json;

// Runs each background task when asked, so a test can act while a write is under way.
class HeldTasks : public TaskRunner {
 public:
  // Pairs of work and done, oldest first. A task stays here between being handed over and
  // run_all(), and that gap stands for a write still in progress.
  std::vector<std::pair<std::function<void()>, std::function<void()>>> queue;
  void run_blocking(std::function<void()> work, std::function<void()> done) override {
    queue.emplace_back(std::move(work), std::move(done));
  }
  void run_all() {
    while (!queue.empty()) {
      // The pair is moved out and erased before it runs, because work or done may call
      // run_blocking() again. That would grow the vector and could leave a reference to its front
      // dangling. A task queued this way still runs in the same call, since the loop checks the
      // queue again.
      auto [work, done] = std::move(queue.front());
      queue.erase(queue.begin());
      work();
      done();
    }
  }
};

// Turns a command that replies through a callback into one that returns its outcome. The reply
// must come before `call` returns, because the lambda writes to a local here. That holds with
// InlineTasks but not with HeldTasks, where a queued reply would read as "no reply".
CommandOutcome answer_of(const std::function<void(CommandReply)>& call) {
  std::optional<CommandOutcome> out;
  call([&](CommandOutcome o) { out = std::move(o); });
  return out.value_or(CommandOutcome::failure("no reply"));
}

TEST(SaveSessions, TheFileAppearsWhole_OnlyAtCommit_AndReplacesTheOldOne) {
  TempDir dir;
  InlineTasks tasks;
  SaveSessions saves(tasks);
  const auto target = dir / "out.pdf";
  // An existing target lets the test tell "not replaced yet" from "not created yet".
  write_text(target, "old");
  const auto begun = answer_of([&](CommandReply r) { saves.begin(target.string(), r); });
  ASSERT_EQ(begun.kind, CommandOutcome::Kind::Value) << begun.error;
  const std::string id = begun.value["id"];
  EXPECT_EQ(begun.value["path"], target.string());
  // Each chunk is base64 of its own and is decoded separately, so the pieces give 3 + 3 + 1 = 7
  // bytes and only the last one needs padding.
  for (const char* chunk : {"AAEC", "AwQF", "Bg=="})  // 0 1 2 | 3 4 5 | 6
    EXPECT_EQ(answer_of([&](CommandReply r) { saves.write(id, chunk, r); }).kind, CommandOutcome::Kind::Value);
  EXPECT_EQ(read_text(target), "old");
  EXPECT_EQ(files_under(dir.path()), std::vector<std::string>{"out.pdf"});  // the new bytes have no name yet
  const auto committed = answer_of([&](CommandReply r) { saves.commit(id, r); });
  EXPECT_EQ(committed.value, target.string());
  // The length is given because the content begins with a zero byte. Built from the bare literal,
  // the expected string would be empty.
  EXPECT_EQ(read_text(target), std::string("\0\1\2\3\4\5\6", 7));
  EXPECT_EQ(files_under(dir.path()), std::vector<std::string>{"out.pdf"});
  EXPECT_EQ(saves.open_count(), 0u);
}

TEST(SaveSessions, CancelledOrAbandonedSavesLeaveNothing) {
  TempDir dir;
  InlineTasks tasks;
  // Opens a save and writes three bytes to it, so that there is something to clean up, then hands
  // back the id with the session still open.
  const auto begin = [&](SaveSessions& saves, const char* name) {
    const std::string id = answer_of([&](CommandReply r) { saves.begin((dir / name).string(), r); }).value["id"];
    answer_of([&](CommandReply r) { saves.write(id, "AAEC", r); });
    return id;
  };
  {
    SaveSessions saves(tasks);
    const auto id = begin(saves, "a.zip");
    EXPECT_EQ(answer_of([&](CommandReply r) { saves.abort(id, r); }).value, nullptr);
    // Ended sessions refuse further pieces and commits.
    EXPECT_EQ(answer_of([&](CommandReply r) { saves.write(id, "AA", r); }).error, "写入文件失败：保存任务不存在或已结束");
    EXPECT_EQ(answer_of([&](CommandReply r) { saves.commit(id, r); }).kind, CommandOutcome::Kind::Error);
    begin(saves, "b.zip");
    begin(saves, "c.zip");
    saves.abort_all();  // the page reloaded
    EXPECT_EQ(saves.open_count(), 0u);
    // This session is left open on purpose. The closing brace destroys `saves`, and the folder is
    // looked at after that, so the destructor has to do the removal.
    begin(saves, "d.zip");
  }  // the program ends with a save open
  EXPECT_TRUE(files_under(dir.path()).empty());
}

// With HeldTasks the write is queued but has not run when the abort arrives, an order that
// InlineTasks cannot produce.
TEST(SaveSessions, AnAbortWhileAWriteIsUnderWayWaitsForItAndStillRemovesTheFile) {
  TempDir dir;
  HeldTasks tasks;
  SaveSessions saves(tasks);
  std::optional<CommandOutcome> begun;
  saves.begin((dir / "x.png").string(), [&](CommandOutcome o) { begun = std::move(o); });
  // The id is read before run_all(), so begin() has to answer without waiting for a background
  // task.
  const std::string id = begun->value["id"];
  std::optional<CommandOutcome> written, aborted;
  saves.write(id, "AAEC", [&](CommandOutcome o) { written = std::move(o); });
  saves.abort(id, [&](CommandOutcome o) { aborted = std::move(o); });
  tasks.run_all();
  // Both callers must get a reply, the one whose write was overtaken by the abort as well.
  EXPECT_TRUE(written && aborted);
  EXPECT_TRUE(files_under(dir.path()).empty());
}

TEST(StreamedFile, ANamedTemporaryIsRemovedOnAbortAndTheTargetKept) {
  TempDir dir;
  write_text(dir / "keep.txt", "kept");
  StreamedFile file;
  // Asking for the named kind gives the temporary a directory entry, so the folder shows two files
  // while it is open. In the first test the folder listed just the target at the same stage. An
  // empty optional means success, and a string is the error.
  ASSERT_EQ(file.open(dir / "keep.txt", TemporaryKind::Named), std::nullopt);
  ASSERT_EQ(file.write("new"), std::nullopt);
  EXPECT_EQ(files_under(dir.path()).size(), 2u);  // the named temporary beside the target
  file.abort();
  EXPECT_EQ(files_under(dir.path()), std::vector<std::string>{"keep.txt"});
  EXPECT_EQ(read_text(dir / "keep.txt"), "kept");
  EXPECT_EQ(file.write("more"), std::optional<std::string>("文件已关闭"));
}

TEST(SaveSessions, TheCommandsAskForTheNameFirstAndRefuseAnUnwritableFolder) {
  UserFolders user;
  FakeDialogs dialogs;
  InlineTasks tasks;
  PendingFiles pending;
  Commands commands({user.env, dialogs, tasks, pending, {"lumvo"}, {}});
  const auto run = [&](const std::string& name, json args) {
    return answer_of([&](CommandReply r) { commands.dispatch(name, std::move(args), r); });
  };
  const json ask = {{"defaultName", "报告.pdf"}, {"filterName", "PDF 文档"}, {"exts", {"pdf"}}};
  dialogs.answer = std::nullopt;
  // A cancelled dialog is a normal answer with a null value, so the page can tell it from an
  // error.
  EXPECT_EQ(run("save_begin", ask).value, nullptr);  // cancelled: nothing to write
  EXPECT_EQ(dialogs.last_save->default_name, "报告.pdf");

  TempDir dir;
  // save_begin adds the extension from `exts`: "报告" becomes "报告.pdf", and the reply carries the
  // completed path.
  dialogs.answer = (dir / "报告").string();  // typed without its extension
  const auto begun = run("save_begin", ask);
  ASSERT_EQ(begun.kind, CommandOutcome::Kind::Value) << begun.error;
  EXPECT_EQ(begun.value["path"], (dir / "报告.pdf").string());
  const std::string id = begun.value["id"];
  // Eight base64 characters with one "=" decode to five bytes, the "%PDF-" read back below.
  EXPECT_EQ(run("save_write", {{"id", id}, {"data", "JVBERi0="}}).value, nullptr);
  EXPECT_EQ(run("save_commit", {{"id", id}}).value, (dir / "报告.pdf").string());
  EXPECT_EQ(read_text(dir / "报告.pdf"), "%PDF-");

  // The parent folder does not exist, so the failure comes from save_begin itself, before the page
  // has sent any data.
  dialogs.answer = (dir / "missing" / "a.pdf").string();
  EXPECT_EQ(run("save_begin", ask).error, "写入文件失败：文件不存在");
  // Aborting an id that is not open answers like a successful abort, while writing to an ended
  // session is an error. The page can therefore abort without knowing whether the save still
  // exists.
  EXPECT_EQ(run("save_abort", {{"id", "999"}}).value, nullptr);
}

}  // namespace
}  // namespace lumvo
