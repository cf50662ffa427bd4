// An OFD package's files, read from the ZIP bytes with libzip. Names are the package's own
// ("Doc_0/Signs/Signatures.xml"), without a leading slash.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumvo::signatures {

class Package {
 public:
  // The package in `bytes`; nothing when they are not a readable ZIP archive.
  static std::unique_ptr<Package> open(std::string bytes, std::string* error);
  ~Package();

  // The names of the files (folders left out).
  const std::vector<std::string>& files() const { return files_; }
  bool contains(const std::string& name) const;
  // A file's bytes; nothing when it is missing, cannot be inflated, or claims more than 1 GiB.
  std::optional<std::string> read(const std::string& name) const;

 private:
  struct Archive;
  Package(std::unique_ptr<std::string> bytes, std::unique_ptr<Archive> archive);
  std::unique_ptr<std::string> bytes_;  // the buffer the archive reads from
  std::unique_ptr<Archive> archive_;
  std::vector<std::string> files_;
};

// A location as written in the package ("/Doc_0/a.xml", "Sign_0/Signature.xml", "../Res/x")
// resolved against the folder of the file that names it, as a package name.
std::string resolve_location(const std::string& location, const std::string& referring_file);

}  // namespace lumvo::signatures
