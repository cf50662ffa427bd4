// Test helpers for signed OFD packages: the corpus folder, and copies of a package with
// files replaced, added or removed (written with libzip into a temporary folder).
#pragma once
#include <zip.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "fakes.h"

namespace lumvo::testing {

inline std::filesystem::path corpus_ofd_dir() {
  if (const char* dir = std::getenv("LUMVO_CORPUS")) return std::filesystem::path(dir) / "ofd";
  return std::filesystem::path(LUMVO_SOURCE_DIR) / ".." / "shared" / "corpus" / "ofd";
}

inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace lumvo::testing

// In a test: `corpus_file` is the corpus document `name`; the test is skipped without it.
#define REQUIRE_CORPUS(name)                                                                     \
  const auto corpus_file = ::lumvo::testing::corpus_ofd_dir() / (name);                         \
  if (!std::filesystem::exists(corpus_file)) GTEST_SKIP() << "corpus document not found: " << corpus_file

namespace lumvo::testing {

// Changes to a package: a name mapped to new bytes (added or replaced), or to nothing (removed).
using PackageEdits = std::map<std::string, std::optional<std::string>>;

// The package at `source` with `edits` applied, as bytes.
inline std::string edited_package(const std::string& source_bytes, const PackageEdits& edits) {
  TempDir dir;
  const auto path = dir / "edited.ofd";
  { std::ofstream(path, std::ios::binary) << source_bytes; }
  int err = 0;
  zip_t* zip = zip_open(path.c_str(), 0, &err);
  if (!zip) return {};
  for (const auto& [name, bytes] : edits) {
    zip_int64_t index = zip_name_locate(zip, name.c_str(), 0);
    if (index < 0) index = zip_name_locate(zip, ("/" + name).c_str(), 0);
    if (!bytes) {
      if (index >= 0) zip_delete(zip, index);
      continue;
    }
    auto* copy = static_cast<char*>(std::malloc(bytes->size() + 1));
    std::memcpy(copy, bytes->data(), bytes->size());
    zip_source_t* src = zip_source_buffer(zip, copy, bytes->size(), 1);
    if (index >= 0)
      zip_file_replace(zip, index, src, 0);
    else
      zip_file_add(zip, name.c_str(), src, ZIP_FL_ENC_UTF_8);
  }
  zip_close(zip);
  return file_bytes(path);
}

// A package made from nothing but `files`.
inline std::string package_of(const std::map<std::string, std::string>& files) {
  TempDir dir;
  const auto path = dir / "made.ofd";
  int err = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  for (const auto& [name, bytes] : files) {
    auto* copy = static_cast<char*>(std::malloc(bytes.size() + 1));
    std::memcpy(copy, bytes.data(), bytes.size());
    zip_file_add(zip, name.c_str(), zip_source_buffer(zip, copy, bytes.size(), 1), ZIP_FL_ENC_UTF_8);
  }
  zip_close(zip);
  return file_bytes(path);
}

}  // namespace lumvo::testing
