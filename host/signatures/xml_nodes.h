// Reading a package's XML parts with pugixml: elements compared without their namespace
// prefix ("ofd:Signature" and "Signature"), texts trimmed.
#pragma once
#include <pugixml.hpp>

#include <cstring>
#include <string>
#include <vector>

#include "package.h"

namespace lumvo::signatures::xml {

inline bool named(const pugi::xml_node& node, const char* local) {
  const char* name = node.name();
  const char* colon = std::strchr(name, ':');
  return std::strcmp(colon ? colon + 1 : name, local) == 0;
}

inline pugi::xml_node child(const pugi::xml_node& node, const char* local) {
  for (auto c : node.children())
    if (named(c, local)) return c;
  return {};
}

inline std::vector<pugi::xml_node> children(const pugi::xml_node& node, const char* local) {
  std::vector<pugi::xml_node> out;
  for (auto c : node.children())
    if (named(c, local)) out.push_back(c);
  return out;
}

inline std::string trimmed(const char* text) {
  std::string s(text);
  const auto b = s.find_first_not_of(" \t\r\n");
  const auto e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

inline std::string text_of(const pugi::xml_node& node) { return trimmed(node.child_value()); }

// The part `name` parsed into `doc`; false when it is missing, too large or not XML.
inline bool parse(const Package& package, const std::string& name, pugi::xml_document& doc) {
  const auto bytes = package.read(name);
  return bytes && doc.load_buffer(bytes->data(), bytes->size());
}

}  // namespace lumvo::signatures::xml
