// Reading OFD packages (see package.h).
#include "package.h"

#include <openssl/evp.h>
#include <zip.h>

#include <algorithm>
#include <array>

#include "file_io.h"

namespace lumvo::signatures {

namespace {

// Opens an OFD package from memory as a ZIP archive and gives access to its entries by name,
// either as bytes or as a digest. The constructor indexes the entries once under a normalized key,
// and later lookups go through that index. Reads and digests add to one running total of inflated
// bytes, which limits the work done for a package. The const methods change that total and the
// digest cache without a lock, so calls on one Package must not overlap.
constexpr std::size_t kPiece = 1 << 16;

std::optional<zip_uint64_t> declared_size(zip_t* zip, zip_uint64_t index) {
  zip_stat_t st;
  // libzip marks which fields it filled in; without ZIP_STAT_SIZE the size means nothing.
  if (zip_stat_index(zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::nullopt;
  return st.size;
}

// Calls `take` with each inflated piece of the entry; false when it cannot be read whole.
template <typename Take>
bool inflate(zip_t* zip, zip_uint64_t index, zip_uint64_t size, Take take) {
  zip_file_t* file = zip_fopen_index(zip, index, 0);
  if (!file) return false;
  std::array<char, kPiece> piece;
  zip_uint64_t total = 0;
  bool ok = true;
  while (total < size) {
    // Asks for no more than the declared size, so an entry that inflates to more cannot exceed
    // what was budgeted.
    const zip_int64_t got = zip_fread(file, piece.data(), std::min<zip_uint64_t>(piece.size(), size - total));
    // Either a read error or an entry that ends before its declared size.
    if (got <= 0) {
      ok = false;
      break;
    }
    total += static_cast<zip_uint64_t>(got);
    // Pieces are handed over before the CRC is known, so the caller must discard them when the
    // result is false.
    take(piece.data(), static_cast<std::size_t>(got));
  }
  // The CRC is checked once the whole entry has been read.
  if (ok && zip_fread(file, piece.data(), 1) != 0) ok = false;
  zip_fclose(file);
  return ok;
}

}  // namespace

std::string normalize_entry_name(std::string_view name) {
  std::string n(name);
  // Done first so that the prefix checks below see one separator: ".\Doc_0\a.xml" ends as
  // "Doc_0/a.xml".
  std::replace(n.begin(), n.end(), '\\', '/');
  std::size_t start = 0;
  while (n.compare(start, 2, "./") == 0) start += 2;
  if (n.compare(start, 1, "/") == 0) start += 1;
  return n.substr(start);
}

std::string entry_key(std::string_view name) {
  std::string key = normalize_entry_name(name);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

struct Package::Archive {
  zip_t* zip = nullptr;
  ~Archive() {
    // Closes the archive without writing anything back.
    if (zip) zip_discard(zip);
  }
};

std::unique_ptr<Package> Package::open(std::string bytes, std::string* error) {
  zip_error_t err;
  zip_error_init(&err);
  auto archive = std::make_unique<Archive>();
  // The libzip source refers to these bytes without copying them. Keeping the string on the heap
  // gives them a fixed address while its owner is moved into the Package.
  auto held = std::make_unique<std::string>(std::move(bytes));
  zip_source_t* source = zip_source_buffer_create(held->data(), held->size(), 0, &err);
  if (source) archive->zip = zip_open_from_source(source, ZIP_RDONLY, &err);
  if (!archive->zip) {
    if (error) *error = "不是可读的 OFD 包（文件结构损坏）";
    // A successful open hands the source to the archive; after a failed one it still belongs to
    // this function.
    if (source) zip_source_free(source);
    zip_error_fini(&err);
    return nullptr;
  }
  zip_error_fini(&err);
  std::unique_ptr<Package> package(new Package(std::move(held), std::move(archive)));
  // The constructor reports a bad entry through error_, and the half-built package is dropped
  // here.
  if (package->error_) {
    if (error) *error = *package->error_;
    return nullptr;
  }
  return package;
}

Package::Package(std::unique_ptr<std::string> bytes, std::unique_ptr<Archive> archive)
    : bytes_(std::move(bytes)), archive_(std::move(archive)) {
  const zip_int64_t n = zip_get_num_entries(archive_->zip, 0);
  for (zip_int64_t i = 0; i < n && !error_; ++i) {
    // The raw name is the stored bytes without libzip's character set conversion, so the UTF-8
    // check below judges what the package really contains.
    const char* raw = zip_get_name(archive_->zip, i, ZIP_FL_ENC_RAW);
    if (!raw || !*raw) continue;
    const std::string name = normalize_entry_name(raw);
    // A trailing slash marks a folder, which has no content to read.
    if (name.empty() || name.back() == '/') continue;
    if (!is_valid_utf8(name)) {
      error_ = "无法验证：文档包中有名称不是 UTF-8 的条目";
    } else if (const auto [at, added] = index_.emplace(entry_key(name), static_cast<std::uint64_t>(i)); !added) {
      // Names clash by key, so "Doc_0/A.xml" and "doc_0/a.xml" count as the same. The package is
      // refused, because a lookup could not tell which one is meant.
      error_ = "无法验证：文档包中有重名的条目 " + normalize_entry_name(zip_get_name(archive_->zip, at->second, ZIP_FL_ENC_RAW));
    } else {
      files_.push_back(name);
    }
  }
}

// Defined here because destroying the Archive needs its complete type.
Package::~Package() = default;

std::optional<std::uint64_t> Package::index_of(const std::string& name) const {
  const auto it = index_.find(entry_key(name));
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

bool Package::contains(const std::string& name) const { return index_of(name).has_value(); }

std::optional<std::string> Package::read(const std::string& name, std::uint64_t limit) const {
  const auto index = index_of(name);
  if (!index) return std::nullopt;
  const auto size = declared_size(archive_->zip, *index);
  if (!size || *size > limit || inflated_ + *size > limits::kInflatedBytes) return std::nullopt;
  // Charged before inflating and not given back on failure, so repeated failing reads use up the
  // budget too.
  inflated_ += *size;
  std::string out;
  out.reserve(*size);
  if (!inflate(archive_->zip, *index, *size, [&out](const char* p, std::size_t n) { out.append(p, n); })) return std::nullopt;
  return out;
}

FileDigest Package::digest(const std::string& name, const std::string& algorithm) const {
  const auto index = index_of(name);
  if (!index) return {};
  const auto key = std::make_pair(*index, algorithm);
  // A repeated request costs no budget. Failures are cached as well, so a file found too large or
  // broken keeps that status.
  if (const auto it = digests_.find(key); it != digests_.end()) return it->second;
  return digests_[key] = compute_digest(*index, algorithm);
}

FileDigest Package::compute_digest(std::uint64_t index, const std::string& algorithm) const {
  const auto size = declared_size(archive_->zip, index);
  if (!size) return {FileDigest::Status::Broken, {}};
  // The entry limit is tested first, which keeps the sum small enough not to wrap. With 450 MiB
  // already used, a 100 MiB entry passes the first test and fails the second.
  if (*size > limits::kEntryBytes || inflated_ + *size > limits::kInflatedBytes) return {FileDigest::Status::TooLarge, {}};
  inflated_ += *size;
  const std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> md(EVP_MD_fetch(nullptr, algorithm.c_str(), nullptr), EVP_MD_free);
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!md || !ctx || EVP_DigestInit_ex(ctx.get(), md.get(), nullptr) != 1) return {FileDigest::Status::Broken, {}};
  const bool whole =
      inflate(archive_->zip, index, *size, [&ctx](const char* p, std::size_t n) { EVP_DigestUpdate(ctx.get(), p, n); });
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // A digest over part of an entry, or over one with a wrong CRC, is never returned as Ok.
  if (!whole || EVP_DigestFinal_ex(ctx.get(), out, &length) != 1) return {FileDigest::Status::Broken, {}};
  return {FileDigest::Status::Ok, std::string(reinterpret_cast<const char*>(out), length)};
}

std::string resolve_location(const std::string& location, const std::string& referring_file) {
  std::vector<std::string> parts;
  std::string path = location;
  std::replace(path.begin(), path.end(), '\\', '/');
  // A leading slash starts at the package root; other locations start in the referring file's
  // folder.
  if (path.empty() || path[0] != '/') {
    const auto slash = referring_file.find_last_of('/');
    path = (slash == std::string::npos ? "" : referring_file.substr(0, slash + 1)) + path;
  }
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto end = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      // ".." at the root is dropped, so the result cannot climb out of the package. From
      // "Doc_0/Pages/P.xml", "../Res/a.png" gives "Doc_0/Res/a.png".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    // After the last part this is path.size() + 1, which ends the loop.
    start = end + 1;
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

}  // namespace lumvo::signatures
