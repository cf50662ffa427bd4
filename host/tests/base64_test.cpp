// The tolerant Base64 decoder of saved documents.
#include <gtest/gtest.h>

#include "base64.h"

namespace lumvo {
namespace {

// Pins decode_base64_tolerant from both sides: a table of irregular texts with the bytes each must
// give, then a small encoder written in the test, whose output for all 256 byte values has to
// decode back to the input.
TEST(Base64, DecodesStandardTextAndToleratesEverythingElse) {
  const struct {
    std::string text;
    // Binary expectations pass an explicit length, because a std::string built from a bare literal
    // would stop at the first \x00.
    std::string bytes;
  } cases[] = {
      {"AAEC", std::string("\x00\x01\x02", 3)},
      {"AA", std::string("\x00", 1)},
      {"A", ""},
      {"AA==\n", std::string("\x00", 1)},
      {"", ""},
      {"SGVsbG8=", "Hello"},
      {"SGVs\r\nbG8=", "Hello"},
      {"S G V s b G 8", "Hello"},
      {"5L2g5aW9", "你好"},
      {"-_-_", ""},              // the URL-safe letters are not in the alphabet
      {"//+/", "\xff\xff\xbf"},
      {"=A=A=E=C=", std::string("\x00\x01\x02", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_base64_tolerant(c.text), c.bytes) << c.text;
}

TEST(Base64, RoundTripsEveryByteValue) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  static const char* chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < all.size(); i += 3) {
    // Reads past the end give 0, so the last group is packed like the others. 256 is 85 × 3 + 1,
    // so one byte is left over and the text ends in two '=' signs.
    const auto b = [&](std::size_t k) { return k < all.size() ? static_cast<unsigned char>(all[k]) : 0u; };
    const unsigned v = (b(i) << 16) | (b(i + 1) << 8) | b(i + 2);
    text += chars[(v >> 18) & 63];
    text += chars[(v >> 12) & 63];
    text += i + 1 < all.size() ? chars[(v >> 6) & 63] : '=';
    text += i + 2 < all.size() ? chars[v & 63] : '=';
  }
  EXPECT_EQ(decode_base64_tolerant(text), all);
}

}  // namespace
}  // namespace lumvo
