// Serving the compiled-in page files: find an entry by its path, decompress it, and name
// its content type.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "assets_table.h"

namespace lumvo {

struct Asset {
  std::string bytes;
  std::string content_type;
};

// A view of one table, so tests can serve a table of their own.
struct AssetTable {
  const AssetEntry* entries;
  std::size_t count;
  const unsigned char* blob;
};

AssetTable compiled_assets();

// The content type for a file path, from its extension (lower-cased).
std::string content_type_for(std::string_view path);

// The decompressed file at `path` ("/css/app.css"; a query or fragment is ignored), or
// nothing when the table has no such entry or the entry does not decompress.
std::optional<Asset> find_asset(const AssetTable& table, std::string_view path);

}  // namespace lumvo
