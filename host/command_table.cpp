// Routing the page's commands (see command_table.h).
#include "command_table.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace lumvo {

// Finds a command by name, checks its arguments and runs its handler, with the result going to a
// reply callback. dispatch tests the name, then the listed arguments, then that a handler exists,
// and the first failure is the answer. Handlers can therefore read their listed arguments without
// checking them again, while unlisted ones are read through optional_text.
std::string optional_text(const nlohmann::json& args, const std::string& key) {
  if (!args.is_object()) return {};
  const auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

using nlohmann::json;

namespace {

bool has_type(const json& v, ArgType type) {
  switch (type) {
    case ArgType::String: return v.is_string();
    case ArgType::Boolean: return v.is_boolean();
    case ArgType::StringArray:
      // An empty array passes, so handlers must cope with a list of no strings.
      return v.is_array() && std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_string(); });
  }
  return false;
}

const char* type_name(ArgType type) {
  switch (type) {
    case ArgType::String: return "字符串";
    case ArgType::Boolean: return "布尔值";
    case ArgType::StringArray: return "字符串数组";
  }
  return "";
}

// The error for the first missing or mistyped argument, or nothing.
std::optional<std::string> check_args(const CommandEntry& command, const json& args) {
  for (const auto& arg : command.args) {
    // Arguments that are no object fail just when the entry lists some; extra keys are not
    // reported.
    if (!args.is_object() || !args.contains(arg.key)) return "命令 " + command.name + " 缺少参数 " + arg.key;
    if (!has_type(args[arg.key], arg.type))
      return "命令 " + command.name + " 的参数 " + arg.key + " 应为" + type_name(arg.type);
  }
  return std::nullopt;
}

}  // namespace

void CommandTable::dispatch(const std::string& name, json args, CommandReply reply) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const CommandEntry& e) { return e.name == name; });
  if (it == entries_.end()) return reply(CommandOutcome::failure("未知命令：" + name));
  if (auto err = check_args(*it, args)) return reply(CommandOutcome::failure(*err));
  if (!it->handler) return reply(CommandOutcome::failure("命令 " + name + " 在此版本中不可用"));
  // The flag is shared because std::function may copy the wrapper; each copy must see that an
  // answer has gone out.
  auto replied = std::make_shared<bool>(false);
  CommandReply once = [replied, reply = std::move(reply)](CommandOutcome outcome) {
    if (!std::exchange(*replied, true)) reply(std::move(outcome));
  };
  try {
    // args lives until dispatch returns, so a handler that answers later must copy or move out
    // what it needs. If it replies and then throws, the second answer is dropped.
    it->handler(args, once);
  } catch (const std::exception& e) {
    once(CommandOutcome::failure("命令 " + name + " 执行失败：" + e.what()));
  }
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  for (const auto& e : entries_) out.push_back(e.name);
  return out;
}

}  // namespace lumvo
