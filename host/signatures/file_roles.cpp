// The files of an OFD package and what they are for (see file_roles.h).
#include "file_roles.h"

#include "xml_nodes.h"

namespace lumvo::signatures {

namespace {

using xml::child;
using xml::children;
using xml::parse;
using xml::text_of;

// Walks an OFD package from OFD.xml down through the documents it names and records a role for the
// files met on the way. Each step resolves a location against the XML file that contains it,
// records the role, then parses the target if it leads further. A part that cannot be parsed keeps
// its own role and ends just that branch. Roles and the seal picture count gather in one result,
// which is moved out at the end, so a reader serves a single read.
class RoleReader {
 public:
  explicit RoleReader(const Package& package) : package_(package) {}

  PackageRoles read() {
    set("OFD.xml", "文档元数据和文档入口");
    pugi::xml_document ofd;
    if (!parse(package_, "OFD.xml", ofd)) return std::move(out_);
    // A package may hold several documents; page numbers start again at 1 for each, as the page
    // map is local to read_document.
    for (auto body : children(ofd.document_element(), "DocBody")) {
      if (auto list = child(body, "Signatures")) set(resolve_location(text_of(list), "OFD.xml"), "签名列表");
      if (auto root = child(body, "DocRoot")) read_document(resolve_location(text_of(root), "OFD.xml"));
    }
    return std::move(out_);
  }

 private:
  void set(const std::string& name, const std::string& role) {
    // emplace keeps the first role, so the order of the calls decides when a file is named twice:
    // one listed as both template and page stays a template.
    if (!name.empty()) out_.roles.emplace(entry_key(name), role);
  }

  // A location attribute or text of `node`, resolved against `file`.
  static std::string location(const pugi::xml_node& node, const char* attribute, const std::string& file) {
    // A null `attribute` means that the location is the node's text.
    const std::string written = attribute ? node.attribute(attribute).value() : text_of(node);
    return written.empty() ? std::string() : resolve_location(written, file);
  }

  void read_document(const std::string& document) {
    set(document, "文档结构（页面列表、目录）");
    pugi::xml_document doc;
    if (!parse(package_, document, doc)) return;
    const auto root = doc.document_element();
    const auto common = child(root, "CommonData");
    for (const char* res : {"PublicRes", "DocumentRes"})
      for (auto r : children(common, res)) read_resources(location(r, nullptr, document));
    for (auto tpl : children(common, "TemplatePage")) set(location(tpl, "BaseLoc", document), "模板");
    // Page ID to position, needed later because annotation lists refer to pages by ID.
    std::map<std::string, int> pages;
    int n = 0;
    for (auto page : children(child(root, "Pages"), "Page")) {
      // The number is the page's place in the list, not its ID: a first page with ID "12" is page
      // 1.
      pages[page.attribute("ID").value()] = ++n;
      set(location(page, "BaseLoc", document), "第 " + std::to_string(n) + " 页的内容");
    }
    // Must come after the page loop, which fills `pages`; otherwise no annotation file could be
    // given its page number.
    if (auto annots = child(root, "Annotations")) read_annotations(location(annots, nullptr, document), pages);
    if (auto attachs = child(root, "Attachments")) read_list(location(attachs, nullptr, document), "Attachment", "附件");
    if (auto tags = child(root, "CustomTags")) read_list(location(tags, nullptr, document), "CustomTag", "自定义标引");
    if (auto ext = child(root, "Extensions")) set(location(ext, nullptr, document), "扩展信息");
  }

  void read_resources(const std::string& file) {
    set(file, "资源（字体、图片、颜色）");
    pugi::xml_document res;
    if (!parse(package_, file, res)) return;
    const std::string base = res.document_element().attribute("BaseLoc").value();
    // "x" stands for a file in the folder, since resolve_location drops the last part of the
    // referring path. With base "Res" in "Doc_0/PublicRes.xml" this is "Doc_0/Res/x", so "a.png"
    // resolves to "Doc_0/Res/a.png".
    const std::string folder = resolve_location(base.empty() ? "x" : base + "/x", file);
    for (auto group : res.document_element().children())
      for (auto item : group.children())
        for (const char* loc : {"MediaFile", "FontFile"})
          if (auto f = child(item, loc)) set(resolve_location(text_of(f), folder), "资源（字体、图片）");
  }

  void read_annotations(const std::string& list, const std::map<std::string, int>& pages) {
    set(list, "注释");
    pugi::xml_document doc;
    if (!parse(package_, list, doc)) return;
    for (auto page : children(doc.document_element(), "Page")) {
      // An unknown PageID is not an error: the file gets the plain annotation role without a page
      // number.
      const auto it = pages.find(page.attribute("PageID").value());
      const std::string file = location(child(page, "FileLoc"), nullptr, list);
      set(file, it == pages.end() ? "注释" : "第 " + std::to_string(it->second) + " 页的注释");
      count_seal_pictures(file);
    }
  }

  void count_seal_pictures(const std::string& file) {
    pugi::xml_document doc;
    if (!parse(package_, file, doc)) return;
    for (auto annot : children(doc.document_element(), "Annot")) {
      const std::string type = annot.attribute("Type").value();
      if (type != "Stamp" && type != "Watermark") continue;
      const auto look = child(annot, "Appearance");
      // Counts an annotation once, even when its appearance holds both kinds of object.
      if (child(look, "ImageObject") || child(look, "CompositeObject")) ++out_.seal_pictures;
    }
  }

  void read_list(const std::string& list, const char* item, const char* role) {
    set(list, role);
    pugi::xml_document doc;
    if (!parse(package_, list, doc)) return;
    // Entries are relative to the list file, not to the document that named the list.
    for (auto entry : children(doc.document_element(), item)) set(location(child(entry, "FileLoc"), nullptr, list), role);
  }

  const Package& package_;
  PackageRoles out_;
};

}  // namespace

std::string PackageRoles::role_of(const std::string& name) const {
  // Looks up by the same key that the reader stored, so letter case, backslashes and a leading
  // "./" make no difference.
  const auto it = roles.find(entry_key(name));
  return it == roles.end() ? "其他文件" : it->second;
}

PackageRoles read_package_roles(const Package& package) { return RoleReader(package).read(); }

}  // namespace lumvo::signatures
