// Checking an OFD file's signatures (see verifier.h).
#include "verifier.h"

#include <exception>
#include <set>

#include "file_io.h"
#include "file_roles.h"
#include "signature_checks.h"

namespace lumvo::signatures {

namespace {

// The files that no valid signature covers. A signature's own files (description, value,
// seal) and the signature lists are written after what they sign; they are exempt only for
// the signatures that hold, so that a listed decoy cannot shelter a file.
std::vector<UncoveredFile> uncovered_files(const Package& package, const SignatureListing& listing,
                                           const std::vector<SignatureReport>& reports, const PackageRoles& roles) {
  std::set<std::string> covered;
  bool any_valid = false;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    if (reports[i].verdict != Verdict::Valid) continue;
    any_valid = true;
    for (const auto& ref : listing.entries[i].references) covered.insert(entry_key(ref.file));
    for (const auto& file : signing_files(listing.entries[i])) covered.insert(entry_key(file));
  }
  if (!any_valid) return {};
  for (const auto& list : listing.list_files) covered.insert(entry_key(list));
  std::vector<UncoveredFile> out;
  for (const auto& file : package.files())
    if (!covered.count(entry_key(file))) out.push_back({file, roles.role_of(file)});
  return out;
}

}  // namespace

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
  const PackageRoles roles = read_package_roles(*package);
  report.seal_pictures = roles.seal_pictures;
  for (const auto& entry : listing.entries) report.signatures.push_back(check_signature(*package, entry, listing, roots));
  report.uncovered = uncovered_files(*package, listing, report.signatures, roles);
  for (auto& s : report.signatures) mark_incomplete(s, report.uncovered);
  return report;
}

DocumentReport verify_file(const std::string& path, const std::vector<std::string>& roots) {
  ReadResult read = read_whole_file(path, limits::kDocumentBytes);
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
    report.error = "无法检查签名：内存不足或文件结构异常";
  }
  report.path = path;
  return report;
}

}  // namespace lumvo::signatures
