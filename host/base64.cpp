// The tolerant Base64 decoder (see base64.h).
#include "base64.h"

#include <array>
#include <cstdint>

namespace lumvo {

namespace {

// Decodes Base64 text by packing each character's 6-bit value into an accumulator and taking whole
// bytes off its top. The lookup table, built at compile time, holds -1 for characters to skip.
constexpr std::array<std::int8_t, 256> make_alphabet() {
  std::array<std::int8_t, 256> v{};
  for (auto& x : v) x = -1;
  const char* chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(chars[i])] = static_cast<std::int8_t>(i);
  return v;
}

constexpr auto kAlphabet = make_alphabet();

}  // namespace

std::string decode_base64_tolerant(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t acc = 0;
  int pending = 0;
  for (const char c : text) {
    const int v = kAlphabet[static_cast<unsigned char>(c)];
    if (v < 0) continue;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    pending += 6;
    if (pending >= 8) {
      pending -= 8;
      // "TW" gives 19 * 64 + 22 = 1238; with 4 bits still pending, 1238 >> 4 = 77 comes out, an
      // "M". Older bits linger in acc, hence the mask.
      out.push_back(static_cast<char>((acc >> pending) & 0xFF));
    }
  }
  return out;
}

}  // namespace lumvo
