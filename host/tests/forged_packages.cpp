// Forged packages for the tests and the benchmark (see forged_packages.h).
#include "forged_packages.h"

#include <zip.h>

#include <array>
#include <stdexcept>

#include "signatures/der.h"
#include "signatures/digests.h"
#include "signatures/package.h"
#include "signatures/ses.h"

namespace lumvo::testing {

namespace {

// Takes a package apart into name and byte pairs, changes some entries and writes a new ZIP field
// by field. Lookups compare names by signatures::entry_key, while raw_zip writes each name exactly
// as given. Where a description is signed again the order is fixed: file contents first, then
// their CheckValue in Signature.xml, then the signature over that description. An entry or text
// that should be there and is not throws, so a builder does not quietly return a package without
// its change.
std::uint32_t crc32(const std::string& bytes) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      // Bits leave at the low end, so the polynomial is the bit-reversed form that ZIP uses.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (const unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  // The register starts as all ones and is inverted at the end; empty input therefore gives 0, as
  // an empty entry needs.
  return c ^ 0xFFFFFFFFu;
}

// Low byte first, as ZIP stores numbers: 0x800 becomes 00 08. Bits above the lowest sixteen are
// dropped.
void put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
// The low half goes first, so 0x04034b50 comes out as 50 4b 03 04, the "PK" mark of a local
// header.
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// The first match wins. The bytes come back as a copy, so they stay valid when a later set_entry
// makes the vector grow.
std::string entry_of(const ZipEntries& entries, const std::string& name) {
  for (const auto& [n, bytes] : entries)
    if (signatures::entry_key(n) == signatures::entry_key(name)) return bytes;
  throw std::runtime_error("no entry " + name);
}

// A match is changed in place and keeps its position and stored spelling; without one, the entry
// goes to the end under `name`.
void set_entry(ZipEntries& entries, const std::string& name, const std::string& bytes) {
  for (auto& [n, b] : entries)
    if (signatures::entry_key(n) == signatures::entry_key(name)) {
      b = bytes;
      return;
    }
  entries.emplace_back(name, bytes);
}

// The CheckValue of `file` in a Signature.xml set to `digest` (Base64).
std::string with_check_value(std::string description, const std::string& file, const std::string& digest) {
  // The closing quote is part of the search, so a path cannot match a longer one that begins the
  // same way.
  const auto ref = description.find("FileRef=\"/" + file + "\"");
  if (ref == std::string::npos) throw std::runtime_error("no reference to " + file);
  // "CheckValue>" has 11 characters, so `open` is the first character of the digest. Searching
  // from `ref` skips the values of earlier references.
  const auto open = description.find("CheckValue>", ref) + 11;
  const auto close = description.find("<", open);
  return description.replace(open, close - open, digest);
}

// Written without a leading slash, as ZIP names are; the signing calls below add the slash to the
// path they are given.
const char* const kDescription = "Doc_0/Signs/Sign_0/Signature.xml";
const char* const kValue = "Doc_0/Signs/Sign_0/SignedValue.dat";

}  // namespace

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("not found: " + from);
  return text.replace(at, from.size(), to);
}

ZipEntries zip_entries(const std::string& package) {
  ZipEntries out;
  zip_error_t err;
  zip_error_init(&err);
  // The 0 leaves the buffer with the caller: libzip reads straight from `package`, which must stay
  // unchanged until zip_discard.
  zip_source_t* src = zip_source_buffer_create(package.data(), package.size(), 0, &err);
  zip_t* zip = zip_open_from_source(src, ZIP_RDONLY, &err);
  // A package that does not open leaves `zip` null and the list empty, and the next entry_of then
  // throws.
  for (zip_int64_t i = 0; zip && i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(zip, i, 0, &st);
    std::string bytes(st.size, '\0');
    zip_file_t* f = zip_fopen_index(zip, i, 0);
    if (st.size) zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    // The raw flag returns the name without converting its encoding, so odd names reach raw_zip as
    // they were stored.
    out.emplace_back(zip_get_name(zip, i, ZIP_FL_ENC_RAW), bytes);
  }
  if (zip) zip_discard(zip);
  zip_error_fini(&err);
  return out;
}

// Local headers and data go to `out` while the matching directory records gather in `central`. For
// one entry "a" of 3 bytes the header takes 30 bytes, the name 1 and the data 3, so the directory
// starts at 34.
std::string raw_zip(const ZipEntries& entries) {
  std::string out, central;
  for (const auto& [name, bytes] : entries) {
    // Taken before the header is appended, because the directory record must point at the header's
    // first byte.
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t crc = crc32(bytes);
    put32(out, 0x04034b50);
    for (const std::uint32_t v : {20u, 0x800u, 0u, 0u, 0u}) put16(out, v);  // version, UTF-8 names, stored, time, date
    put32(out, crc);
    // Stored data is not compressed, so the compressed and the full size are the same number.
    put32(out, static_cast<std::uint32_t>(bytes.size()));
    put32(out, static_cast<std::uint32_t>(bytes.size()));
    put16(out, static_cast<std::uint32_t>(name.size()));
    put16(out, 0);
    out += name + bytes;
    put32(central, 0x02014b50);
    for (const std::uint32_t v : {20u, 20u, 0x800u, 0u, 0u, 0u}) put16(central, v);
    put32(central, crc);
    put32(central, static_cast<std::uint32_t>(bytes.size()));
    put32(central, static_cast<std::uint32_t>(bytes.size()));
    put16(central, static_cast<std::uint32_t>(name.size()));
    for (int i = 0; i < 4; ++i) put16(central, 0);  // extra, comment, disk, internal attributes
    put32(central, 0);
    put32(central, offset);
    central += name;
  }
  // The end record needs the directory's start, which has to be read before `central` is appended.
  const std::uint32_t at = static_cast<std::uint32_t>(out.size());
  out += central;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(central.size()));
  put32(out, at);
  put16(out, 0);
  return out;
}

std::string with_duplicate_entry(const std::string& package, const std::string& spelled, const std::string& bytes) {
  ZipEntries entries = zip_entries(package);
  // Appended directly: set_entry would find the same key and overwrite the genuine entry instead
  // of adding a second one.
  entries.emplace_back(spelled, bytes);
  return raw_zip(entries);
}

std::string resigned_by_another(const std::string& package, const std::vector<std::pair<std::string, std::string>>& edits,
                                const Sm2Key& key, const std::string& cert) {
  ZipEntries entries = zip_entries(package);
  std::string description = entry_of(entries, kDescription);
  for (const auto& [name, bytes] : edits) {
    set_entry(entries, name, bytes);
    // Edits gather in the local copy of the description. An edited file that the description does
    // not reference makes with_check_value throw.
    description = with_check_value(description, name, base64(signatures::digest("SM3", bytes).value()));
  }
  const std::string value = entry_of(entries, kValue);
  const auto genuine = ses::read_signature(value);
  if (!genuine.signature) throw std::runtime_error("no SES signature: " + genuine.error);
  const std::string seal(genuine.signature->seal.whole);
  set_entry(entries, kDescription, description);
  // The description must be final here, since a change after signing would no longer match the
  // signature.
  set_entry(entries, kValue, sign_with_seal(seal, cert, key, description, std::string("/") + kDescription));
  return raw_zip(entries);
}

std::string with_decoy_document(const std::string& package, const std::string& page) {
  ZipEntries entries = zip_entries(package);
  const std::string document = entry_of(entries, "Doc_0/Document.xml");
  set_entry(entries, "Doc_0/Pages/Page_9/Content.xml", page);
  // The original Document.xml stays as it was; the copy differs in the path of its first page.
  set_entry(entries, "Doc_0/Document2.xml", replaced(document, "Pages/Page_0/Content.xml", "Pages/Page_9/Content.xml"));
  const std::string list = entry_of(entries, "Doc_0/Signs/Signatures.xml");
  set_entry(entries, "Doc_0/Signs/Signatures.xml",
            replaced(list, "</ofd:Signatures>", "<ofd:Signature ID=\"99\" BaseLoc=\"/Doc_0/Document2.xml\"/></ofd:Signatures>"));
  // The "<" ties the match to the end of an element's text.
  set_entry(entries, "OFD.xml", replaced(entry_of(entries, "OFD.xml"), "Doc_0/Document.xml<", "Doc_0/Document2.xml<"));
  return raw_zip(entries);
}

std::string with_null_sequence_value(const std::string& package, std::size_t count) {
  ZipEntries entries = zip_entries(package);
  std::string nulls;
  nulls.reserve(2 * count);
  // The length is given because the literal would otherwise end at its zero byte. Each NULL takes
  // two bytes, so a count of 3 gives 6.
  for (std::size_t i = 0; i < count; ++i) nulls += std::string("\x05\x00", 2);
  set_entry(entries, kValue, der::encode(der::tag::Sequence, nulls));
  return raw_zip(entries);
}

// Every listed signature points at the same Sign_0, so the package grows by one short element per
// signature, while a reader that checks each one separately hashes the big file `count` times.
std::string with_many_signatures(std::size_t count, std::size_t size) {
  const TestPki pki = make_test_pki();
  const SignaturePlan plan = valid_plan(pki, 4);
  ZipEntries entries = zip_entries(make_signed_package(plan, 1));
  const std::string big(size, 'x');
  set_entry(entries, "Doc_0/Res/big.bin", big);
  std::string description = entry_of(entries, kDescription);
  description = replaced(description, "</ofd:References>",
                         "<ofd:Reference FileRef=\"/Doc_0/Res/big.bin\"><ofd:CheckValue>" +
                             base64(signatures::digest("SM3", big).value()) + "</ofd:CheckValue></ofd:Reference></ofd:References>");
  set_entry(entries, kDescription, description);
  // Made again from the same plan, because the added reference changed the signed description.
  set_entry(entries, kValue, make_ses_signature(plan, description, std::string("/") + kDescription));
  std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:Signatures xmlns:ofd=\"http://www.ofdspec.org/2016\">";
  for (std::size_t i = 0; i < count; ++i)
    list += "<ofd:Signature ID=\"" + std::to_string(i + 1) + "\" Type=\"Seal\" BaseLoc=\"Sign_0/Signature.xml\"/>";
  set_entry(entries, "Doc_0/Signs/Signatures.xml", list + "</ofd:Signatures>");
  return raw_zip(entries);
}

}  // namespace lumvo::testing
