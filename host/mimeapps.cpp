// Line-preserving edits of mimeapps.list (see mimeapps.h).
#include "mimeapps.h"

#include <sstream>
#include <vector>

namespace lumvo {

namespace {

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string trim(const std::string& s) {
  // "\r" counts as blank, so headers and keys of a file with CRLF line ends still match.
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool is_section_header(const std::string& line) {
  const std::string t = trim(line);
  return t.size() >= 2 && t.front() == '[' && t.back() == ']';
}

// The key of a "key=value" line, trimmed; empty for other lines.
std::string key_of(const std::string& line) {
  const auto eq = line.find('=');
  if (eq == std::string::npos || trim(line).starts_with('#')) return "";
  return trim(line.substr(0, eq));
}

std::vector<std::string> split_list(const std::string& list) {
  std::vector<std::string> items;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ';');)
    if (!trim(item).empty()) items.push_back(trim(item));
  return items;
}

std::string join_list(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& i : items) out += i + ";";
  // Each item is followed by ";", the last one too, and no items give an empty text.
  return out;
}

}  // namespace

std::optional<std::string> ini_value(const std::string& text, const std::string& section, const std::string& key) {
  bool inside = false;
  for (const auto& line : split_lines(text)) {
    if (is_section_header(line)) {
      inside = trim(line) == "[" + section + "]";
    } else if (inside && key_of(line) == key) {
      // The first match wins, and the value starts after the first "=", so "k=a=b" gives "a=b".
      return trim(line.substr(line.find('=') + 1));
    }
  }
  return std::nullopt;
}

std::string ini_with_value(const std::string& text, const std::string& section, const std::string& key,
                           const std::optional<std::string>& value) {
  std::vector<std::string> lines = split_lines(text);
  const std::string header = "[" + section + "]";
  std::optional<std::size_t> section_end;  // index after the section's last non-blank line
  bool inside = false, done = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (is_section_header(lines[i])) {
      inside = trim(lines[i]) == header;
      // An empty section still gets a place for its first key, right under the header. If the
      // section appears twice, a new key goes into the later one.
      if (inside) section_end = i + 1;
      continue;
    }
    if (!inside) continue;
    if (!trim(lines[i]).empty()) section_end = i + 1;
    if (key_of(lines[i]) != key) continue;
    // The first line with the key takes the new value and later duplicates are erased; without a
    // value, all of them are erased.
    if (value && !done) {
      lines[i] = key + "=" + *value;
    } else {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      // The key's own line has just set section_end to i + 1, so the erasure moves it back to i.
      if (section_end && *section_end > i) --*section_end;
      // The next line has moved into slot i and must be looked at too. A header always comes
      // before this line, so i is at least 1 and cannot wrap.
      --i;
    }
    done = true;
  }
  if (value && !done) {
    if (section_end) {
      // Goes before the section's trailing blank lines: for "[A]", "x=1", "", "[B]", a new key of
      // A lands at index 2 and the gap before [B] stays.
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*section_end), key + "=" + *value);
    } else {
      // A blank line sets the new section apart, unless the text is empty or already ends in one.
      if (!lines.empty() && !trim(lines.back()).empty()) lines.emplace_back();
      lines.push_back(header);
      lines.push_back(key + "=" + *value);
    }
  }
  std::string out;
  // The result ends in a newline even if the text did not.
  for (const auto& l : lines) out += l + "\n";
  return out;
}

std::string list_with(const std::string& list, const std::string& entry) {
  auto items = split_list(list);
  // An entry already present keeps its position, but the list is still rewritten in tidy form: "a;
  // b" with "b" gives "a;b;".
  for (const auto& i : items)
    if (i == entry) return join_list(items);
  items.push_back(entry);
  return join_list(items);
}

std::string list_with_all(const std::string& list, const std::string& entries) {
  std::string out = list;
  // Adding one at a time also removes repeats within `entries`: "a;" with "b;a;b" gives "a;b;".
  for (const auto& e : split_list(entries)) out = list_with(out, e);
  return out;
}

std::string list_without(const std::string& list, const std::string& entry) {
  auto items = split_list(list);
  std::erase(items, entry);
  return join_list(items);
}

}  // namespace lumvo
