// The table that routes the page's commands: each entry names a command, the arguments it
// takes with their types, and its handler. Whatever the page sends gets exactly one
// answer: unknown names, missing or mistyped arguments, an entry without a handler and a
// handler that throws are all answered with an error text the page can show.
#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace lumvo {

struct CommandOutcome {
  enum class Kind { Value, Bytes, Error };
  Kind kind = Kind::Value;
  nlohmann::json value;  // Value
  std::string bytes;     // Bytes: a file's content, handed to the page as a byte buffer
  std::string error;     // Error: the text the page shows

  static CommandOutcome of(nlohmann::json v) { return {Kind::Value, std::move(v), {}, {}}; }
  static CommandOutcome of_bytes(std::string b) { return {Kind::Bytes, nullptr, std::move(b), {}}; }
  static CommandOutcome failure(std::string e) { return {Kind::Error, nullptr, {}, std::move(e)}; }
};

using CommandReply = std::function<void(CommandOutcome)>;

enum class ArgType { String, Boolean, StringArray };

struct ArgSpec {
  std::string key;
  ArgType type;
};

// An optional text argument, one an entry does not list: empty when missing or not a text.
std::string optional_text(const nlohmann::json& args, const std::string& key);

// Runs with the checked arguments; calls `reply` once, now or later (on the UI thread).
using CommandHandler = std::function<void(nlohmann::json& args, CommandReply reply)>;

struct CommandEntry {
  std::string name;
  std::vector<ArgSpec> args;
  CommandHandler handler;
};

class CommandTable {
 public:
  explicit CommandTable(std::vector<CommandEntry> entries) : entries_(std::move(entries)) {}

  void dispatch(const std::string& name, nlohmann::json args, CommandReply reply) const;

  std::vector<std::string> names() const;

 private:
  std::vector<CommandEntry> entries_;
};

}  // namespace lumvo
