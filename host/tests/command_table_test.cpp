// The routing table: every message gets exactly one answer, whatever the table holds and
// whatever the handler does.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <stdexcept>

#include "command_table.h"
#include "commands.h"
#include "fakes.h"

namespace lumvo {
namespace {

using nlohmann::json;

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
    EXPECT_EQ(got[0].kind == CommandOutcome::Kind::Error ? got[0].error : got[0].value.dump(), c.text) << c.name;
  }
  EXPECT_EQ(ran, 1) << "bad arguments never reach the handler";
}

// The command names the page's scripts send: the snake_case string that opens a call
// (invoke('read_file', …), ask('load_state'), …) in ui/js and the end-to-end probe page.
std::set<std::string> names_the_page_sends() {
  const std::regex call(R"(\(\s*'([a-z]+(?:_[a-z]+)+)')");
  std::set<std::string> names;
  for (const char* folder : {"ui/js", "tests/e2e/probe-page"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(LUMVO_SOURCE_DIR) / folder)) {
      if (entry.path().extension() != ".js") continue;
      const std::string text = testing::read_text(entry.path());
      for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) names.insert((*it)[1]);
    }
  }
  return names;
}

TEST(CommandTable, TheHostAnswersEveryCommandThePageSendsAndNoOther) {
  testing::UserFolders user;
  testing::FakeDialogs dialogs;
  testing::InlineTasks tasks;
  PendingFiles pending;
  const Commands commands({user.env, dialogs, tasks, pending, {"lumvo"}, nullptr});
  const auto table = commands.names();
  const std::set<std::string> answered(table.begin(), table.end());
  std::set<std::string> sent = names_the_page_sends();
  sent.erase("no_such_command");  // the probe page's check that unknown names are refused
  ASSERT_GT(sent.size(), 10u) << "the page's scripts were not found under " << LUMVO_SOURCE_DIR;
  EXPECT_EQ(sent, answered);
}

}  // namespace
}  // namespace lumvo
