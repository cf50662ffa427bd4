// Checking an OFD file's signatures (see verifier.h).
#include "verifier.h"

#include <exception>

#include "file_io.h"
#include "signature_checks.h"

namespace lumvo::signatures {

DocumentReport verify_package(std::string bytes, const std::vector<std::string>& roots) {
  DocumentReport report;
  report.roots_set = !roots.empty();
  std::string error;
  const auto package = Package::open(std::move(bytes), &error);
  if (!package) {
    report.error = error;
    return report;
  }
  const SignatureListing listing = list_signatures(*package);
  if (!listing.error.empty() && listing.entries.empty()) {
    report.error = listing.error;
    return report;
  }
  for (const auto& entry : listing.entries) report.signatures.push_back(check_signature(*package, entry, listing, roots));
  return report;
}

DocumentReport verify_file(const std::string& path, const std::vector<std::string>& roots) {
  ReadResult read = read_whole_file(path);
  if (!read.bytes) {
    DocumentReport report;
    report.path = path;
    report.error = "无法读取文件：" + path + "（" + read.error + "）";
    return report;
  }
  DocumentReport report;
  try {
    report = verify_package(std::move(*read.bytes), roots);
  } catch (const std::exception& e) {  // memory exhausted by a hostile package, for one
    report = {};
    report.error = std::string("无法检查签名：") + e.what();
  }
  report.path = path;
  return report;
}

}  // namespace lumvo::signatures
