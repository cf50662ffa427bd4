/*
 * Derives a starting folder and a PDF path from a document's path; pdf_beside goes through
 * document_folder first, so both accept only absolute paths into an existing folder.
 */
#include "document_folder.h"

#include <system_error>

namespace lumvo {

std::optional<std::filesystem::path> document_folder(const std::string& document) {
  if (document.empty() || document.find('\0') != std::string::npos) return std::nullopt;
  const std::filesystem::path path(document);
  if (!path.is_absolute() || !path.has_filename()) return std::nullopt;
  std::filesystem::path folder = path.parent_path();
  std::error_code ec;
  // The error_code overload reports an unreadable or missing folder as false instead of throwing.
  if (!std::filesystem::is_directory(folder, ec)) return std::nullopt;
  return folder;
}

std::optional<std::filesystem::path> pdf_beside(const std::string& document) {
  const auto folder = document_folder(document);
  if (!folder) return std::nullopt;
  const std::filesystem::path stem = std::filesystem::path(document).stem();
  if (stem.empty() || stem == "." || stem == "..") return std::nullopt;
  return *folder / (stem.string() + ".pdf");
}

}  // namespace lumvo
