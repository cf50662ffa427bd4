// Reading the command line: the document to open and the association switch.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace lumvo {

// The first element after the program path whose lower-case form ends in ".ofd" or ".pdf",
// unchanged; arguments that are not valid UTF-8 are skipped.
std::optional<std::string> find_document_arg(const std::vector<std::string>& argv);

enum class AssocMode { Status, On, Off };

// The association switch: the first element after the program path that begins with
// "--assoc". Its mode is the exact text after the first "=": "on", "off", else a status query.
std::optional<AssocMode> find_assoc_arg(const std::vector<std::string>& argv);

}  // namespace lumvo
