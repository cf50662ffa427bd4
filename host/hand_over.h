// The message a later launch sends to the running instance: its argument list and working
// directory, as one JSON object. Whatever arrives on the socket is untrusted: a message
// of the wrong shape is refused as a whole, never half read.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace lumvo {

struct HandOverMessage {
  std::vector<std::string> argv;
  std::string cwd;
  bool operator==(const HandOverMessage&) const = default;
};

// {"argv": [...], "cwd": "..."}; an argument or folder that is not valid UTF-8 travels as
// an empty text, which every scan of the command line skips.
std::string serialize_hand_over(const HandOverMessage& message);

// The message, or nothing when the text is not such an object: `argv` must be an array of
// strings, `cwd` a string when present. Never throws.
std::optional<HandOverMessage> parse_hand_over(const std::string& text);

}  // namespace lumvo
