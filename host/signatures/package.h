// An OFD package's files, read from the ZIP bytes with libzip. Names are compared as the
// viewer compares them (`entry_key`): a package where two entries share a key is refused, so
// that the files checked here are the files the viewer draws.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "limits.h"

namespace lumvo::signatures {

// An entry name as the package means it: backslashes read as "/", leading "./" runs and one
// leading "/" left out.
std::string normalize_entry_name(std::string_view name);
// The name two entries are compared by: normalised, with ASCII letters in lower case.
std::string entry_key(std::string_view name);

// A file's digest, or why there is none.
struct FileDigest {
  enum class Status { Ok, Missing, TooLarge, Broken } status = Status::Missing;
  std::string value;
};

class Package {
 public:
  // The package in `bytes`; nothing when they are not a readable ZIP archive or its entry
  // names are ambiguous (`error` says which).
  static std::unique_ptr<Package> open(std::string bytes, std::string* error);
  ~Package();

  // The normalised names of the files (folders left out), in the archive's order.
  const std::vector<std::string>& files() const { return files_; }
  bool contains(const std::string& name) const;
  // A file's bytes; nothing when it is missing, cannot be inflated, or holds more than `limit`.
  std::optional<std::string> read(const std::string& name, std::uint64_t limit = limits::kXmlBytes) const;
  // The digest (`algorithm` as OpenSSL names it) of a file, inflated in pieces, once per
  // file and algorithm, within the per-entry and per-package budgets.
  FileDigest digest(const std::string& name, const std::string& algorithm) const;

 private:
  struct Archive;
  Package(std::unique_ptr<std::string> bytes, std::unique_ptr<Archive> archive);
  std::optional<std::uint64_t> index_of(const std::string& name) const;
  FileDigest compute_digest(std::uint64_t index, const std::string& algorithm) const;

  std::unique_ptr<std::string> bytes_;  // the buffer the archive reads from
  std::unique_ptr<Archive> archive_;
  std::vector<std::string> files_;
  std::unordered_map<std::string, std::uint64_t> index_;  // entry key → archive index
  std::optional<std::string> error_;
  mutable std::map<std::pair<std::uint64_t, std::string>, FileDigest> digests_;
  mutable std::uint64_t inflated_ = 0;
};

// A location as written in the package ("/Doc_0/a.xml", "Sign_0/Signature.xml", "../Res/x")
// resolved against the folder of the file that names it, as a package name.
std::string resolve_location(const std::string& location, const std::string& referring_file);

}  // namespace lumvo::signatures
