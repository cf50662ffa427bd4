// Reading the command line (see args.h).
#include "args.h"

#include <cctype>

#include "file_io.h"

namespace lumvo {

namespace {

// Compares the last four bytes, so a bare ".pdf" passes too. The cast to unsigned char is needed
// because tolower is undefined for negative values other than EOF.
bool ends_with_document_extension(const std::string& arg) {
  if (arg.size() < 4) return false;
  std::string tail = arg.substr(arg.size() - 4);
  for (auto& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".ofd" || tail == ".pdf";
}

}  // namespace

std::optional<std::string> find_document_arg(const std::vector<std::string>& argv) {
  for (std::size_t i = 1; i < argv.size(); ++i)
    if (is_valid_utf8(argv[i]) && ends_with_document_extension(argv[i])) return argv[i];
  return std::nullopt;
}

std::optional<AssocMode> find_assoc_arg(const std::vector<std::string>& argv) {
  for (std::size_t i = 1; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    // Only the beginning is compared, so "--association=on" also counts as the switch.
    if (!is_valid_utf8(arg) || arg.rfind("--assoc", 0) != 0) continue;
    const auto eq = arg.find('=');
    // "--assoc" gives a status query, and so does "--assoc=on=1", whose mode is "on=1". The first
    // switch decides; later ones aren't looked at.
    const std::string mode = eq == std::string::npos ? "status" : arg.substr(eq + 1);
    if (mode == "on") return AssocMode::On;
    if (mode == "off") return AssocMode::Off;
    return AssocMode::Status;
  }
  return std::nullopt;
}

}  // namespace lumvo
