// Reading OFD packages (see package.h).
#include "package.h"

#include <zip.h>

#include <algorithm>

namespace lumvo::signatures {

namespace {

// No file of a document is this large; a package that says so is not inflated into memory.
constexpr zip_uint64_t kMaxFileSize = 1ULL << 30;

}  // namespace

struct Package::Archive {
  zip_t* zip = nullptr;
  ~Archive() {
    if (zip) zip_discard(zip);
  }
};

std::unique_ptr<Package> Package::open(std::string bytes, std::string* error) {
  zip_error_t err;
  zip_error_init(&err);
  auto archive = std::make_unique<Archive>();
  auto held = std::make_unique<std::string>(std::move(bytes));
  zip_source_t* source = zip_source_buffer_create(held->data(), held->size(), 0, &err);
  if (source) archive->zip = zip_open_from_source(source, ZIP_RDONLY, &err);
  if (!archive->zip) {
    if (error) *error = std::string("不是可读的 OFD 包（") + zip_error_strerror(&err) + "）";
    if (source) zip_source_free(source);
    zip_error_fini(&err);
    return nullptr;
  }
  zip_error_fini(&err);
  return std::unique_ptr<Package>(new Package(std::move(held), std::move(archive)));
}

Package::Package(std::unique_ptr<std::string> bytes, std::unique_ptr<Archive> archive)
    : bytes_(std::move(bytes)), archive_(std::move(archive)) {
  const zip_int64_t n = zip_get_num_entries(archive_->zip, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* name = zip_get_name(archive_->zip, i, 0);
    if (!name || !*name || name[std::char_traits<char>::length(name) - 1] == '/') continue;
    files_.emplace_back(name[0] == '/' ? name + 1 : name);
  }
}

Package::~Package() = default;

bool Package::contains(const std::string& name) const {
  return std::find(files_.begin(), files_.end(), name) != files_.end();
}

std::optional<std::string> Package::read(const std::string& name) const {
  zip_int64_t index = zip_name_locate(archive_->zip, name.c_str(), 0);
  if (index < 0) index = zip_name_locate(archive_->zip, ("/" + name).c_str(), 0);
  if (index < 0) return std::nullopt;
  zip_stat_t st;
  if (zip_stat_index(archive_->zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::nullopt;
  if (st.size > kMaxFileSize) return std::nullopt;
  zip_file_t* file = zip_fopen_index(archive_->zip, index, 0);
  if (!file) return std::nullopt;
  std::string out(st.size, '\0');
  const zip_int64_t got = zip_fread(file, out.data(), st.size);
  zip_fclose(file);
  if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) return std::nullopt;
  return out;
}

std::string resolve_location(const std::string& location, const std::string& referring_file) {
  std::vector<std::string> parts;
  std::string path = location;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || path[0] != '/') {
    const auto slash = referring_file.find_last_of('/');
    path = (slash == std::string::npos ? "" : referring_file.substr(0, slash + 1)) + path;
  }
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto end = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

}  // namespace lumvo::signatures
