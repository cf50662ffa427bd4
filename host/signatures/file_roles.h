// What each file of an OFD package is for, read from the document's own structure (OFD.xml,
// Document.xml and the lists it names), so that a file left out of every signature can be
// named with what it affects: a page's content, a template, an annotation, metadata…
#pragma once
#include <map>
#include <string>

#include "package.h"

namespace lumvo::signatures {

struct PackageRoles {
  std::map<std::string, std::string> roles;  // entry key → "第 1 页的内容", "模板", …
  int seal_pictures = 0;                     // stamp and watermark annotations drawn with a picture

  // What the file affects; "其他文件" for one the structure does not name.
  std::string role_of(const std::string& name) const;
};

PackageRoles read_package_roles(const Package& package);

}  // namespace lumvo::signatures
