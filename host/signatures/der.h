// A small reader of DER (the binary encoding of ASN.1) over a byte view: one element at a
// time, with the exact bytes of each element kept so that signed parts can be checked as
// they were encoded.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumvo::der {

namespace tag {
inline constexpr std::uint8_t Boolean = 0x01, Integer = 0x02, BitString = 0x03, OctetString = 0x04, Null = 0x05,
                              Oid = 0x06, Utf8String = 0x0c, PrintableString = 0x13, Ia5String = 0x16,
                              UtcTime = 0x17, GeneralizedTime = 0x18, BmpString = 0x1e, Sequence = 0x30, Set = 0x31;
inline constexpr std::uint8_t context(int n, bool constructed = true) {
  return static_cast<std::uint8_t>(0x80 | (constructed ? 0x20 : 0) | n);
}
}  // namespace tag

struct Element {
  std::uint8_t tag = 0;
  std::string_view whole;    // header and content, as encoded
  std::string_view content;  // the content only

  bool constructed() const { return (tag & 0x20) != 0; }
};

// The element at the start of `bytes`, or nothing when the encoding is broken (lengths past
// the end, indefinite lengths, multi-byte tags).
std::optional<Element> read_element(std::string_view bytes);

// The elements inside a constructed element, in order; nothing when any of them is broken or
// there are more of them than any signature structure holds.
std::optional<std::vector<Element>> children(const Element& e);

// Values of primitive elements.
std::optional<std::string> oid_text(const Element& e);              // "1.2.156.10197.1.501"
std::optional<long long> small_integer(const Element& e);           // fits in 63 bits
std::optional<std::string_view> bit_string_bytes(const Element& e);  // whole bytes only
std::string text(const Element& e);                                 // string types as UTF-8 (BMP converted)

// Encodes a length and an element (for building structures in tests, and for the signed
// part that some forms define as a new SEQUENCE of existing elements).
std::string encode(std::uint8_t tag, std::string_view content);

}  // namespace lumvo::der
