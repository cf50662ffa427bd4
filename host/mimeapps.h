// Line-preserving edits of an XDG mimeapps.list: set or drop one key of one section,
// leaving every other line as it was.
#pragma once
#include <optional>
#include <string>

namespace lumvo {

std::optional<std::string> ini_value(const std::string& text, const std::string& section, const std::string& key);
// Sets key=value in section (appending the section when missing); nothing → removes the key.
std::string ini_with_value(const std::string& text, const std::string& section, const std::string& key,
                           const std::optional<std::string>& value);

// "a;b;" with `entry` added at the end (once) or removed; empty when nothing is left.
std::string list_with(const std::string& list, const std::string& entry);
std::string list_without(const std::string& list, const std::string& entry);
// `list` with every entry of `entries` added at the end (once).
std::string list_with_all(const std::string& list, const std::string& entries);

}  // namespace lumvo
