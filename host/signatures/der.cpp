// DER reading (see der.h).
#include "der.h"

#include "limits.h"

namespace lumvo::der {

// Cuts DER into elements without copying and decodes the content of simple ones. An element holds
// views into the caller's bytes, so those bytes must outlive it. Nested structures are opened one
// level at a time by calling children on an element, which applies the same header checks to what
// is inside.
std::optional<Element> read_element(std::string_view bytes) {
  if (bytes.size() < 2) return std::nullopt;
  const auto t = static_cast<std::uint8_t>(bytes[0]);
  if ((t & 0x1f) == 0x1f) return std::nullopt;
  std::size_t pos = 1;
  std::size_t length = static_cast<std::uint8_t>(bytes[pos++]);
  if (length & 0x80) {
    const std::size_t count = length & 0x7f;
    // A count of 0 is the indefinite form, which DER forbids; more than four length bytes are
    // refused too.
    if (count == 0 || count > 4 || pos + count > bytes.size()) return std::nullopt;
    length = 0;
    // Big-endian: for 82 01 2C the count is 2 and the length becomes 0x012C = 300.
    for (std::size_t i = 0; i < count; ++i) length = (length << 8) | static_cast<std::uint8_t>(bytes[pos++]);
  }
  // Compared with the bytes left, not as pos + length, so a huge length cannot overflow the sum.
  if (length > bytes.size() - pos) return std::nullopt;
  return Element{t, bytes.substr(0, pos + length), bytes.substr(pos, length)};
}

std::optional<std::vector<Element>> children(const Element& e) {
  if (!e.constructed()) return std::nullopt;
  std::vector<Element> out;
  std::string_view rest = e.content;
  while (!rest.empty()) {
    // Tested while bytes remain, so exactly kDerChildren elements pass and one more fails the
    // whole list.
    if (out.size() == signatures::limits::kDerChildren) return std::nullopt;
    auto child = read_element(rest);
    if (!child) return std::nullopt;
    // An element is at least two bytes long, so the loop always moves forward.
    rest.remove_prefix(child->whole.size());
    out.push_back(*child);
  }
  return out;
}

std::optional<std::string> oid_text(const Element& e) {
  if (e.tag != tag::Oid || e.content.empty()) return std::nullopt;
  std::string out;
  unsigned long long value = 0;
  bool first = true;
  for (const char ch : e.content) {
    const auto b = static_cast<std::uint8_t>(ch);
    // Another shift by 7 would push bits off the top.
    if (value > (~0ULL >> 7)) return std::nullopt;
    // Seven bits per byte, with the high bit meaning that more follow: 86 48 gives 6 * 128 + 72 =
    // 840.
    value = (value << 7) | (b & 0x7f);
    if (b & 0x80) continue;
    if (first) {
      // The first number packs two arcs as 40 * first + second: 42 gives 1.2. From 80 up the first
      // arc is 2, so 1079 gives 2.999.
      const unsigned long long head = value < 80 ? value / 40 : 2;
      out = std::to_string(head) + "." + std::to_string(value - head * 40);
      first = false;
    } else {
      out += "." + std::to_string(value);
    }
    value = 0;
  }
  // A high bit on the last byte means the final number was cut short.
  if (static_cast<std::uint8_t>(e.content.back()) & 0x80) return std::nullopt;
  return out;
}

std::optional<long long> small_integer(const Element& e) {
  if (e.tag != tag::Integer || e.content.empty() || e.content.size() > 7) return std::nullopt;
  // Starting from -1 extends the sign: FF gives -1, while 00 FF gives 255.
  long long v = (static_cast<std::uint8_t>(e.content[0]) & 0x80) ? -1 : 0;
  for (const char ch : e.content) v = (v << 8) | static_cast<std::uint8_t>(ch);
  return v;
}

std::optional<std::string_view> bit_string_bytes(const Element& e) {
  // The first content byte counts the unused bits at the end; anything but 0 means the value is
  // not whole bytes.
  if (e.tag != tag::BitString || e.content.empty() || e.content[0] != 0) return std::nullopt;
  return e.content.substr(1);
}

namespace {

void append_utf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    // Three bytes are enough for a 16-bit unit: U+4E2D becomes E4 B8 AD.
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

}  // namespace

std::string text(const Element& e) {
  if (e.tag != tag::BmpString) return std::string(e.content);
  std::string out;
  // A leftover odd byte at the end is ignored.
  for (std::size_t i = 0; i + 1 < e.content.size(); i += 2)
    append_utf8(out, (static_cast<std::uint8_t>(e.content[i]) << 8) | static_cast<std::uint8_t>(e.content[i + 1]));
  return out;
}

std::string encode(std::uint8_t t, std::string_view content) {
  std::string out(1, static_cast<char>(t));
  const std::size_t n = content.size();
  if (n < 0x80) {
    out += static_cast<char>(n);
  } else {
    std::string len;
    // Writes the length big-endian without leading zeros: 300 becomes 01 2C, and the byte before
    // it is 82.
    for (std::size_t v = n; v; v >>= 8) len.insert(len.begin(), static_cast<char>(v & 0xff));
    out += static_cast<char>(0x80 | len.size());
    out += len;
  }
  out += content;
  return out;
}

}  // namespace lumvo::der
