// The hand-over message of a later launch (see hand_over.h).
#include "hand_over.h"

#include <nlohmann/json.hpp>

#include "file_io.h"

namespace lumvo {

using nlohmann::json;

namespace {

// The JSON library's dump() throws on a string that is not valid UTF-8, so such text is emptied
// first. The argument keeps its place in the array, so the others do not shift.
std::string utf8_or_empty(const std::string& s) { return is_valid_utf8(s) ? s : std::string(); }

}  // namespace

std::string serialize_hand_over(const HandOverMessage& message) {
  json args = json::array();
  for (const auto& a : message.argv) args.push_back(utf8_or_empty(a));
  return json{{"argv", std::move(args)}, {"cwd", utf8_or_empty(message.cwd)}}.dump();
}

std::optional<HandOverMessage> parse_hand_over(const std::string& text) {
  // With exceptions turned off, malformed text yields a discarded value, which is not an object
  // and so fails the next test.
  const json j = json::parse(text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  const auto argv = j.find("argv");
  if (argv == j.end() || !argv->is_array()) return std::nullopt;
  HandOverMessage message;
  for (const auto& a : *argv) {
    if (!a.is_string()) return std::nullopt;
    message.argv.push_back(a.get<std::string>());
  }
  const auto cwd = j.find("cwd");
  // A missing `cwd` is accepted and leaves the field empty.
  if (cwd != j.end()) {
    if (!cwd->is_string()) return std::nullopt;
    message.cwd = cwd->get<std::string>();
  }
  return message;
}

}  // namespace lumvo
