// Serving the compiled-in page files (see assets.h).
#include "assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace lumvo {

AssetTable compiled_assets() { return {kAssetEntries, kAssetCount, kAssetBlob}; }

std::string content_type_for(std::string_view path) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {"html", "text/html; charset=utf-8"},   {"htm", "text/html; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},     {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"}, {"json", "application/json"},
      {"png", "image/png"},                   {"svg", "image/svg+xml"},
      {"ttf", "font/ttf"},                    {"otf", "font/otf"},
      {"pfb", "application/x-font-type1"},    {"txt", "text/plain; charset=utf-8"},
      {"ico", "image/x-icon"},                {"wasm", "application/wasm"},
  };
  // The folder part is cut off first, so that a dot in it isn't taken for the extension:
  // "/v1.2/readme" has none and falls through to the default type.
  const auto slash = path.find_last_of('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot != std::string_view::npos) {
    std::string ext(name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& [e, type] : kTypes)
      if (ext == e) return type;
  }
  return "application/octet-stream";
}

// Scans the table in order and compares paths exactly, letter case included. Without a "?" or "#"
// the search gives npos, and substr then keeps the whole path.
std::optional<Asset> find_asset(const AssetTable& table, std::string_view path) {
  path = path.substr(0, path.find_first_of("?#"));
  for (std::size_t i = 0; i < table.count; ++i) {
    const AssetEntry& e = table.entries[i];
    if (path != e.path) continue;
    Asset asset{std::string(e.raw_size, '\0'), content_type_for(path)};
    // The decoder reads this as the room in the buffer and overwrites it with the number of bytes
    // written.
    std::size_t out_size = e.raw_size;
    const auto rc = BrotliDecoderDecompress(e.size, table.blob + e.offset, &out_size,
                                            reinterpret_cast<uint8_t*>(asset.bytes.data()));
    // Content longer than raw_size fails for lack of room, and shorter content shows in out_size,
    // so a wrong size gives nothing instead of a cut or zero-padded file.
    if (rc != BROTLI_DECODER_RESULT_SUCCESS || out_size != e.raw_size) return std::nullopt;
    return asset;
  }
  return std::nullopt;
}

}  // namespace lumvo
