// The pieces under the signature checks: DER elements, object identifiers, the time forms of
// SES structures and certificates, and locations inside a package.
#include <gtest/gtest.h>

#include "signatures/der.h"
#include "signatures/package.h"
#include "signatures/times.h"

namespace lumvo::signatures {
namespace {

using namespace std::string_literals;

TEST(Der, ElementsAreReadOnlyWhenTheirLengthsHold) {
  const struct {
    // Strings with a known length, since several rows hold zero bytes that would end a plain C
    // string early.
    std::string bytes;
    bool ok;
    // Header and content together: 30 03 plus three content bytes make 5, and the long form 04 81
    // 02 plus two make 5 as well. Rows that fail carry a 0 that is never compared.
    std::size_t whole;
  } cases[] = {
      {"\x30\x03\x02\x01\x05"s, true, 5},
      {"\x30\x03\x02\x01\x05\xff"s, true, 5},          // what follows is not part of it
      {"\x04\x81\x02\xaa\xbb"s, true, 5},              // long form
      {"\x30\x05\x02\x01"s, false, 0},                 // past the end
      {"\x30\x80\x02\x01\x05\x00\x00"s, false, 0},     // indefinite length
      {"\x1f\x81\x01\x00"s, false, 0},                 // multi-byte tag
      {"\x04\x85\x01\x00\x00\x00\x00"s, false, 0},     // five length bytes
      {"\x30"s, false, 0},
  };
  for (const auto& c : cases) {
    const auto e = der::read_element(c.bytes);
    EXPECT_EQ(e.has_value(), c.ok) << ::testing::PrintToString(c.bytes);
    if (e) EXPECT_EQ(e->whole.size(), c.whole);
  }
  // The outer element is sound, so it can be dereferenced; its child announces five content bytes
  // where one is left, and the whole list is refused.
  EXPECT_FALSE(der::children(*der::read_element("\x30\x03\x02\x05\x05"s)));  // a child past its parent
}

TEST(Der, ObjectIdentifiersAndTextsAreDecoded) {
  // The first byte packs two numbers: 2a is 42, or 1 * 40 + 2. Later numbers are base 128 with the
  // high bit meaning "more follows": 81 1c is 128 + 28 = 156, and cf 55 is 79 * 128 + 85 = 10197.
  EXPECT_EQ(der::oid_text(*der::read_element("\x06\x08\x2a\x81\x1c\xcf\x55\x01\x83\x75"s)), "1.2.156.10197.1.501");
  EXPECT_EQ(der::oid_text(*der::read_element("\x06\x09\x2a\x86\x48\x86\xf7\x0d\x01\x07\x02"s)), "1.2.840.113549.1.7.2");
  EXPECT_FALSE(der::oid_text(*der::read_element("\x06\x02\x2a\x81"s)));  // ends inside a number
  EXPECT_EQ(der::text(*der::read_element("\x1e\x04\x5b\x57\x7a\xe0"s)), "字章");  // BMPString
  // Integers are two's complement, so a lone ff is -1 and not 255.
  EXPECT_EQ(der::small_integer(*der::read_element("\x02\x01\xff"s)), -1);
}

TEST(SesTimes, TheFormsMakersWriteReadAsUtc) {
  // A two-digit year turns at 50: 49 reads as 2049, 50 as 1950. Fractions of a second are dropped,
  // and month 13 is refused.
  const struct {
    const char* text;
    const char* expected;  // nullptr: not a time
  } cases[] = {
      {"191218125346Z", "2019-12-18 12:53:46"}, {"491231235959Z", "2049-12-31 23:59:59"},
      {"500101000000Z", "1950-01-01 00:00:00"}, {"20240101000000Z", "2024-01-01 00:00:00"},
      {"20201010071120.123Z", "2020-10-10 07:11:20"}, {"2020-01-25T07:31:56.377Z", "2020-01-25 07:31:56"},
      {"2021-05-19 20:53:44", "2021-05-19 20:53:44"}, {"20201310000000Z", nullptr}, {"", nullptr}, {"签名时间", nullptr},
  };
  for (const auto& c : cases) {
    const auto t = ses::parse_time(c.text);
    if (!c.expected) {
      EXPECT_FALSE(t) << c.text;
      continue;
    }
    ASSERT_TRUE(t) << c.text;
    EXPECT_EQ(ses::format_time(*t), c.expected);
  }
}

TEST(PackageLocations, ResolveAgainstTheReferringFileAndNeverLeaveThePackage) {
  // The base is the folder of the referring file. A backslash separates like a slash, empty and
  // "." parts vanish, and ".." at the package root removes nothing: from Doc_0/a.xml the first
  // ".." reaches the root and the other three stay there.
  const struct {
    const char* location;
    const char* from;
    const char* expected;
  } cases[] = {
      {"/Doc_0/Signs/Sign_0/Signature.xml", "Doc_0/Signs/Signatures.xml", "Doc_0/Signs/Sign_0/Signature.xml"},
      {"Sign_0/Signature.xml", "Doc_0/Signs/Signatures.xml", "Doc_0/Signs/Sign_0/Signature.xml"},
      {"Doc_0/Document.xml", "OFD.xml", "Doc_0/Document.xml"},
      {"../Res/seal.png", "Doc_0/Pages/Page_0/Content.xml", "Doc_0/Pages/Res/seal.png"},
      {"..\\..\\..\\..\\etc\\passwd", "Doc_0/a.xml", "etc/passwd"},
      {"./a//b.xml", "x/y.xml", "x/a/b.xml"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve_location(c.location, c.from), c.expected) << c.location;
}

}  // namespace
}  // namespace lumvo::signatures
