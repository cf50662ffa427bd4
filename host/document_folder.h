// Where saving and printing to a file start: beside the document they come from.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace lumvo {

// The folder of `document` when it is an absolute path whose folder exists; nothing for an
// empty, relative or otherwise unusable path (a document opened without one).
std::optional<std::filesystem::path> document_folder(const std::string& document);

// A PDF named after `document` in its folder ("/a/报告.pdf" for "/a/报告.ofd"); nothing
// when the document has no usable folder or no name.
std::optional<std::filesystem::path> pdf_beside(const std::string& document);

}  // namespace lumvo
