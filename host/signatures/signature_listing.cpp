// Listing an OFD package's signatures (see signature_listing.h).
#include "signature_listing.h"

#include <map>

#include "base64.h"
#include "xml_nodes.h"

namespace lumvo::signatures {

namespace {

using xml::child;
using xml::children;
using xml::parse;
using xml::text_of;

// Page object IDs in document order, from the document's root file.
std::map<std::string, int> page_numbers(const Package& package, const std::string& doc_root) {
  std::map<std::string, int> out;
  pugi::xml_document doc;
  // An unreadable root file gives an empty map, so the document's stamps all get page number 0
  // while its signatures are still listed.
  if (!parse(package, doc_root, doc)) return out;
  int n = 0;
  // Counting starts at 1 because 0 marks an ID that names no page. If an ID repeats, the later
  // page's number replaces the earlier one.
  for (auto page : children(child(doc.document_element(), "Pages"), "Page")) out[page.attribute("ID").value()] = ++n;
  return out;
}

// Empty pugixml nodes yield empty strings and no children, so absent elements leave their fields
// blank instead of failing. The one failure is an excess of references, reported through
// entry.error, which read_entry tests afterwards.
void read_signed_info(const pugi::xml_node& info, const std::string& description, const std::map<std::string, int>& pages,
                      SignatureEntry& entry) {
  const auto provider = child(info, "Provider");
  // The name may be an attribute or a child element; a present attribute wins, even when it is
  // empty.
  entry.provider = provider.attribute("ProviderName") ? provider.attribute("ProviderName").value()
                                                      : text_of(child(provider, "ProviderName"));
  entry.method = text_of(child(info, "SignatureMethod"));
  entry.date_time = text_of(child(info, "SignatureDateTime"));
  const auto refs = child(info, "References");
  entry.check_method = refs.attribute("CheckMethod").value();
  const auto listed_refs = children(refs, "Reference");
  // Tested before the loop so that no path is resolved and no check value decoded for an oversized
  // list; the stamps and the seal stay unread too.
  if (listed_refs.size() > limits::kReferences) {
    entry.error = "签名引用的文件过多（" + std::to_string(listed_refs.size()) + " 个）";
    return;
  }
  for (auto ref : listed_refs)
    entry.references.push_back({resolve_location(ref.attribute("FileRef").value(), description),
                                decode_base64_tolerant(text_of(child(ref, "CheckValue")))});
  for (auto stamp : children(info, "StampAnnot")) {
    const std::string page_ref = stamp.attribute("PageRef").value();
    const auto it = pages.find(page_ref);
    entry.stamps.push_back({page_ref, it == pages.end() ? 0 : it->second, stamp.attribute("Boundary").value()});
  }
  if (auto seal = child(info, "Seal")) entry.seal_file = resolve_location(text_of(child(seal, "BaseLoc")), description);
}

// Returns an entry even on failure, with error set, so the listing keeps one entry per listed
// signature; uncovered_files in verifier.cpp pairs entries and reports by index. The description's
// location is resolved against the list file, the locations inside it against the description.
SignatureEntry read_entry(const Package& package, const pugi::xml_node& listed, const std::string& list_file,
                          const std::map<std::string, int>& pages) {
  SignatureEntry entry;
  entry.id = listed.attribute("ID").value();
  if (auto type = listed.attribute("Type")) entry.type = type.value();
  entry.description = resolve_location(listed.attribute("BaseLoc").value(), list_file);
  pugi::xml_document doc;
  if (!package.contains(entry.description)) {
    entry.error = "缺少签名描述文件 " + entry.description;
    return entry;
  }
  if (!parse(package, entry.description, doc)) {
    entry.error = "签名描述文件无法解析：" + entry.description;
    return entry;
  }
  const auto root = doc.document_element();
  read_signed_info(child(root, "SignedInfo"), entry.description, pages, entry);
  if (!entry.error.empty()) return entry;
  entry.value_file = resolve_location(text_of(child(root, "SignedValue")), entry.description);
  return entry;
}

}  // namespace

SignatureListing list_signatures(const Package& package) {
  SignatureListing listing;
  pugi::xml_document ofd;
  if (!parse(package, "OFD.xml", ofd)) {
    listing.error = "缺少或无法解析 OFD.xml";
    return listing;
  }
  for (auto body : children(ofd.document_element(), "DocBody")) {
    const auto list = child(body, "Signatures");
    if (!list) continue;
    const std::string list_file = resolve_location(text_of(list), "OFD.xml");
    const auto pages = page_numbers(package, resolve_location(text_of(child(body, "DocRoot")), "OFD.xml"));
    // Recorded before parsing, so a list that cannot be parsed still counts among the list files.
    listing.list_files.push_back(list_file);
    pugi::xml_document signatures;
    if (!parse(package, list_file, signatures)) {
      listing.error = "签名列表文件缺失或无法解析：" + list_file;
      continue;
    }
    const auto listed = children(signatures.document_element(), "Signature");
    // The limit counts entries over all documents, not per list. Those collected so far are
    // cleared because verify_package turns listing.error into the report's error only when no
    // entries are left.
    if (listing.entries.size() + listed.size() > limits::kSignatures) {
      listing.entries.clear();
      listing.error = "无法验证：文档列出的签名过多（上限 " + std::to_string(limits::kSignatures) + " 个）";
      return listing;
    }
    for (auto entry : listed) listing.entries.push_back(read_entry(package, entry, list_file, pages));
  }
  return listing;
}

// The description is included even when it could not be read; value and seal are left out while
// their names are empty, as after an early return from read_entry.
std::vector<std::string> signing_files(const SignatureEntry& entry) {
  std::vector<std::string> out = {entry.description};
  if (!entry.value_file.empty()) out.push_back(entry.value_file);
  if (!entry.seal_file.empty()) out.push_back(entry.seal_file);
  return out;
}

}  // namespace lumvo::signatures
