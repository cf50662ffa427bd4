// The page files compiled into the program: one generated table of Brotli-compressed
// entries (written by tools/embed-assets at build time).
#pragma once
#include <cstddef>

namespace lumvo {

struct AssetEntry {
  const char* path;       // "/index.html"; nullptr ends the table
  std::size_t offset;     // into kAssetBlob
  std::size_t size;       // compressed size
  std::size_t raw_size;   // size once decompressed
};

extern const AssetEntry kAssetEntries[];
extern const std::size_t kAssetCount;
extern const unsigned char* const kAssetBlob;

}  // namespace lumvo
