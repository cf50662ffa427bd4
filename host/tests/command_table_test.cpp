// The routing table: every message gets exactly one answer, whatever the table holds and
// whatever the handler does.
#include <gtest/gtest.h>

#include <stdexcept>

#include "command_table.h"
#include "commands.h"
#include "fakes.h"

namespace lumvo {
namespace {

using nlohmann::json;

// Drives CommandTable::dispatch and counts the answers. The helper collects outcomes in a vector,
// so no reply or a second one shows up as a wrong size; it returns right after dispatch, so the
// handlers have to reply before dispatch does. The first test runs a small table with working,
// null and throwing handlers; the second compares the names of the real Commands with a fixed
// list, which must be kept in step when a command is added or removed.
std::vector<CommandOutcome> answers(const CommandTable& table, const std::string& name, const json& args) {
  std::vector<CommandOutcome> got;
  table.dispatch(name, args, [&](CommandOutcome o) { got.push_back(std::move(o)); });
  return got;
}

TEST(CommandTable, EveryMessageGetsExactlyOneAnswer) {
  int ran = 0;
  const CommandTable table({
      {"echo", {{"text", ArgType::String}}, [&](json& args, CommandReply reply) {
         ++ran;
         reply(CommandOutcome::of(args["text"]));
       }},
      {"not_built", {}, nullptr},
      {"throws", {}, [](json&, CommandReply) { throw std::runtime_error("disk on fire"); }},
      {"answers_then_throws", {}, [](json&, CommandReply reply) {
         // Once this reply is out, the exception after it must not become a second answer: the
         // expected outcome is the value 1, not an error.
         reply(CommandOutcome::of(1));
         throw std::runtime_error("late");
       }},
  });
  const struct {
    const char* name;
    json args;
    CommandOutcome::Kind kind;
    std::string text;  // the value's text or the error
  } cases[] = {
      {"echo", {{"text", "hi"}}, CommandOutcome::Kind::Value, "\"hi\""},
      {"echo", {{"text", 1}}, CommandOutcome::Kind::Error, "命令 echo 的参数 text 应为字符串"},
      {"echo", json::object(), CommandOutcome::Kind::Error, "命令 echo 缺少参数 text"},
      {"missing", json::object(), CommandOutcome::Kind::Error, "未知命令：missing"},
      {"not_built", json::object(), CommandOutcome::Kind::Error, "命令 not_built 在此版本中不可用"},
      {"throws", json::object(), CommandOutcome::Kind::Error, "命令 throws 执行失败：disk on fire"},
      {"answers_then_throws", json::object(), CommandOutcome::Kind::Value, "1"},
  };
  for (const auto& c : cases) {
    const auto got = answers(table, c.name, c.args);
    ASSERT_EQ(got.size(), 1u) << c.name << " " << c.args.dump();
    EXPECT_EQ(got[0].kind, c.kind) << c.name;
    // dump() gives JSON text, so the string hi is expected with its quotes and the number 1
    // without.
    EXPECT_EQ(got[0].kind == CommandOutcome::Kind::Error ? got[0].error : got[0].value.dump(), c.text) << c.name;
  }
  // Of the three echo rows, the one with a string as text gets through, so the counter stands at
  // 1.
  EXPECT_EQ(ran, 1) << "bad arguments never reach the handler";
}

TEST(CommandTable, TheHostAnswersEveryCommandOfThePage) {
  testing::UserFolders user;
  testing::FakeDialogs dialogs;
  testing::InlineTasks tasks;
  PendingFiles pending;
  const Commands commands({user.env, dialogs, tasks, pending, {"lumvo"}, nullptr});
  auto names = commands.names();
  // Sorted so that the comparison does not depend on the order in which names() lists them.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"add_trusted_root", "app_dir", "assoc_set", "assoc_status", "convert_done",
                                             "convert_job", "convert_report", "convert_save_begin", "data_dir",
                                             "file_name_of", "load_state", "note_recent", "pick_doc", "print_begin", "print_cancel",
                                             "print_page", "print_run", "read_file", "remove_trusted_root",
                                             "save_abort", "save_begin", "save_commit", "save_doc", "save_state",
                                             "save_write", "startup_file", "system_font", "take_pending_files",
                                             "trusted_roots", "verify_signatures"}));
}

}  // namespace
}  // namespace lumvo
