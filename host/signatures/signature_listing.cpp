// Listing an OFD package's signatures (see signature_listing.h).
#include "signature_listing.h"

#include <pugixml.hpp>

#include <cstring>
#include <map>

#include "base64.h"

namespace lumvo::signatures {

namespace {

// Element names are compared without their namespace prefix ("ofd:Signature" and "Signature").
bool named(const pugi::xml_node& node, const char* local) {
  const char* name = node.name();
  const char* colon = std::strchr(name, ':');
  return std::strcmp(colon ? colon + 1 : name, local) == 0;
}

pugi::xml_node child(const pugi::xml_node& node, const char* local) {
  for (auto c : node.children())
    if (named(c, local)) return c;
  return {};
}

std::vector<pugi::xml_node> children(const pugi::xml_node& node, const char* local) {
  std::vector<pugi::xml_node> out;
  for (auto c : node.children())
    if (named(c, local)) out.push_back(c);
  return out;
}

std::string trimmed(const char* text) {
  std::string s(text);
  const auto b = s.find_first_not_of(" \t\r\n");
  const auto e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

std::string text_of(const pugi::xml_node& node) { return trimmed(node.child_value()); }

bool parse(const Package& package, const std::string& name, pugi::xml_document& doc) {
  const auto bytes = package.read(name);
  return bytes && doc.load_buffer(bytes->data(), bytes->size());
}

// Page object IDs in document order, from the document's root file.
std::map<std::string, int> page_numbers(const Package& package, const std::string& doc_root) {
  std::map<std::string, int> out;
  pugi::xml_document doc;
  if (!parse(package, doc_root, doc)) return out;
  int n = 0;
  for (auto page : children(child(doc.document_element(), "Pages"), "Page")) out[page.attribute("ID").value()] = ++n;
  return out;
}

void read_signed_info(const pugi::xml_node& info, const std::string& description, const std::map<std::string, int>& pages,
                      SignatureEntry& entry) {
  const auto provider = child(info, "Provider");
  entry.provider = provider.attribute("ProviderName") ? provider.attribute("ProviderName").value()
                                                      : text_of(child(provider, "ProviderName"));
  entry.method = text_of(child(info, "SignatureMethod"));
  entry.date_time = text_of(child(info, "SignatureDateTime"));
  const auto refs = child(info, "References");
  entry.check_method = refs.attribute("CheckMethod").value();
  for (auto ref : children(refs, "Reference"))
    entry.references.push_back({resolve_location(ref.attribute("FileRef").value(), description),
                                decode_base64_tolerant(text_of(child(ref, "CheckValue")))});
  for (auto stamp : children(info, "StampAnnot")) {
    const std::string page_ref = stamp.attribute("PageRef").value();
    const auto it = pages.find(page_ref);
    entry.stamps.push_back({page_ref, it == pages.end() ? 0 : it->second, stamp.attribute("Boundary").value()});
  }
  if (auto seal = child(info, "Seal")) entry.seal_file = resolve_location(text_of(child(seal, "BaseLoc")), description);
}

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
    listing.list_files.push_back(list_file);
    pugi::xml_document signatures;
    if (!parse(package, list_file, signatures)) {
      listing.error = "签名列表文件缺失或无法解析：" + list_file;
      continue;
    }
    for (auto listed : children(signatures.document_element(), "Signature"))
      listing.entries.push_back(read_entry(package, listed, list_file, pages));
  }
  return listing;
}

std::vector<std::string> signing_files(const SignatureListing& listing) {
  // OFD.xml gains the signature list's location when a document is first signed, so no
  // signature can cover it; it is part of the signing like the list itself.
  std::vector<std::string> out = listing.list_files;
  out.push_back("OFD.xml");
  for (const auto& e : listing.entries) {
    out.push_back(e.description);
    if (!e.value_file.empty()) out.push_back(e.value_file);
    if (!e.seal_file.empty()) out.push_back(e.seal_file);
  }
  return out;
}

}  // namespace lumvo::signatures
