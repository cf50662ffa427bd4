// Making signed OFD packages for tests and benchmarks (see ses_builder.h).
#include "ses_builder.h"

#include <openssl/x509v3.h>

#include "signature_packages.h"
#include "signatures/der.h"
#include "signatures/digests.h"
#include "signatures/ses.h"

namespace lumvo::testing {

namespace {

using der::encode;
namespace tag = der::tag;

// SM2 mixes this ID and the public key into the hash ahead of the message, so a verifier has to
// use the same ID or the signature fails. Its 16 characters match the length passed in
// sm2_sign_context().
constexpr const char* kUserId = "1234567812345678";
// A complete DER element, header included, so it can go straight into seq() as the algorithm field
// of seals and signatures.
const std::string kSm2WithSm3Oid = encode(tag::Oid, std::string("\x2a\x81\x1c\xcf\x55\x01\x83\x75", 8));

// Joins elements that are already encoded and wraps them in one SEQUENCE. The order of the
// arguments is the order in the DER, and nested structures come from nested calls.
std::string seq(std::initializer_list<std::string> parts) {
  std::string content;
  for (const auto& p : parts) content += p;
  return encode(tag::Sequence, content);
}
// Writes a single content byte, so `v` must lie between 0 and 127. 40 becomes 02 01 28, while 128
// would be read back as -128.
std::string integer(int v) { return encode(tag::Integer, std::string(1, static_cast<char>(v))); }
std::string ia5(const std::string& s) { return encode(tag::Ia5String, s); }
std::string octets(const std::string& s) { return encode(tag::OctetString, s); }
// The zero byte in front is the count of unused bits in the last byte, which a BIT STRING needs
// even when it holds whole bytes.
std::string bits(const std::string& s) { return encode(tag::BitString, std::string(1, '\0') + s); }
std::string gtime(const std::string& s) { return encode(tag::GeneralizedTime, s); }
// UTCTime has a two-digit year, so the century is cut off: "20200101000000Z" becomes
// "200101000000Z".
std::string utctime(const std::string& s) { return encode(tag::UtcTime, s.substr(2)); }

// Starts an SM2-with-SM3 signing or verifying context with the default user ID.
EVP_MD_CTX* sm2_sign_context(EVP_PKEY* key) {
  // The caller owns the returned context and frees it with EVP_MD_CTX_free(). `pctx` belongs to
  // that context and must not be freed separately.
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_PKEY_CTX* pctx = nullptr;
  EVP_DigestSignInit_ex(ctx, &pctx, "SM3", nullptr, nullptr, key, nullptr);
  // The ID can be set only after the init call, which fills in `pctx`, and must be set before any
  // data is signed, because it goes into the hash first.
  EVP_PKEY_CTX_set1_id(pctx, kUserId, 16);
  return ctx;
}

// Fills the name in place: the getters used by make_certificate() return the certificate's own
// name object, not a copy. C and O are the same for all certificates made here, so two names
// differ only by `cn`.
void set_name(X509_NAME* name, const std::string& cn) {
  X509_NAME_add_entry_by_txt(name, "C", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("CN"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Lumvo 测试"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
}

// `value` uses OpenSSL's configuration syntax, for example "critical,CA:TRUE". X509_add_ext()
// stores a copy, which is why the extension is freed here.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value)) {
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
}

// Builds the part of a seal that its maker signs: header, id, properties and picture. The two
// forms differ in the properties: version 4 has an extra integer before the certificate list and
// uses GeneralizedTime, while version 1 goes straight to the list and uses UTCTime.
std::string seal_info(const SealPlan& s) {
  const bool v4 = s.version == 4;
  std::string certs;
  for (const auto& c : s.bound_certs) certs += octets(c);
  const auto time = [&](const std::string& t) { return v4 ? gtime(t) : utctime(t); };
  // `valid_from` is written twice, as the creation time and as the start of validity, so a seal
  // made here is valid from the moment it was created.
  const std::string property =
      v4 ? seq({integer(1), encode(tag::Utf8String, s.name), integer(1), encode(tag::Sequence, certs), time(s.valid_from),
                time(s.valid_from), time(s.valid_to)})
         : seq({integer(1), encode(tag::Utf8String, s.name), encode(tag::Sequence, certs), time(s.valid_from),
                time(s.valid_from), time(s.valid_to)});
  // The image data is just the eight-byte PNG signature. It is enough to fill the field, but it
  // cannot be decoded as a picture.
  const std::string picture = seq({ia5("PNG"), octets(std::string("\x89PNG\r\n\x1a\n", 8)), integer(40), integer(40)});
  return seq({seq({ia5("ES"), integer(s.version), ia5("LUMVOTEST")}), ia5(s.id), property, picture});
}

// Flips one bit near the end of a DER signature, within its last integer. Lengths and tags stay as
// they were, so the value still parses and it is the cryptographic check that fails. The signature
// must have at least three bytes.
std::string broken_if(std::string signature, bool broken) {
  if (broken) signature[signature.size() - 3] ^= 0x01;
  return signature;
}

}  // namespace

// The versions differ in what the maker signs as well as in layout. Version 4 signs the info alone
// and puts all four elements at one level. Version 1 signs info, certificate and algorithm
// together and nests the last three elements in a sequence of their own.
std::string make_seal(const SealPlan& s) {
  const std::string info = seal_info(s);
  if (s.version == 4) {
    const std::string signature = broken_if(sm2_sign(s.maker_key, info), s.break_maker_signature);
    return seq({info, octets(s.maker_cert), kSm2WithSm3Oid, bits(signature)});
  }
  // This sequence exists only to be signed. The seal returned below holds the same elements
  // arranged differently, so a verifier has to rebuild these bytes.
  const std::string signed_part = seq({info, octets(s.maker_cert), kSm2WithSm3Oid});
  const std::string signature = broken_if(sm2_sign(s.maker_key, signed_part), s.break_maker_signature);
  return seq({info, seq({octets(s.maker_cert), kSm2WithSm3Oid, bits(signature)})});
}

namespace {

std::string sm3(const std::string& bytes) { return signatures::digest("SM3", bytes).value(); }

}  // namespace

std::string base64(const std::string& bytes) {
  // Four characters for each started group of three bytes, plus one for the zero that
  // EVP_EncodeBlock() writes at the end. Five bytes need 4 * 2 + 1 = 9. The call returns 8, and
  // the resize drops the terminator.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(n);
  return out;
}

namespace {

// Makes the files that the signature will cover, keyed by package path without a leading slash.
// Page IDs start at 100, layers at 5000 and text objects at 9000, so they stay distinct for up to
// 4000 pages.
std::map<std::string, std::string> unsigned_files(int pages) {
  std::map<std::string, std::string> files;
  // OFD.xml names the signature list before that list exists. It is one of the files being
  // digested, so adding the entry after signing would break its check value.
  files["OFD.xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:OFD xmlns:ofd=\"http://www.ofdspec.org/2016\" Version=\"1.0\" "
      "DocType=\"OFD\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>lumvo-test</ofd:DocID></ofd:DocInfo>"
      "<ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot><ofd:Signatures>Doc_0/Signs/Signatures.xml</ofd:Signatures>"
      "</ofd:DocBody></ofd:OFD>";
  std::string list;
  for (int i = 0; i < pages; ++i) {
    list += "<ofd:Page ID=\"" + std::to_string(100 + i) + "\" BaseLoc=\"Pages/Page_" + std::to_string(i) + "/Content.xml\"/>";
    files["Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml"] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Content>"
        "<ofd:Layer ID=\"" + std::to_string(5000 + i) + "\"><ofd:TextObject ID=\"" + std::to_string(9000 + i) +
        "\" Boundary=\"10 10 100 10\" Font=\"1\" Size=\"5\"><ofd:TextCode X=\"0\" Y=\"5\">第 " + std::to_string(i + 1) +
        " 页</ofd:TextCode></ofd:TextObject></ofd:Layer></ofd:Content></ofd:Page>";
  }
  files["Doc_0/Document.xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:Document xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:CommonData>"
      "<ofd:MaxUnitID>99999</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:PageArea>"
      "</ofd:CommonData><ofd:Pages>" + list + "</ofd:Pages></ofd:Document>";
  return files;
}

}  // namespace

// The deleter frees the key with its last holder, so copies of an Sm2Key, such as those placed in
// plans, share one key pair.
Sm2Key make_sm2_key() { return {std::shared_ptr<EVP_PKEY>(EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2"), EVP_PKEY_free)}; }

std::string make_certificate(const CertificatePlan& plan, const Sm2Key& subject_key, const Sm2Key& issuer_key,
                             const std::string& issuer_name) {
  // Counts up through the whole process, starting at 1001, so that certificates from the same
  // issuer get different serial numbers.
  static long serial = 1000;
  X509* cert = X509_new();
  // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), ++serial);
  ASN1_TIME_set(X509_getm_notBefore(cert), plan.not_before);
  ASN1_TIME_set(X509_getm_notAfter(cert), plan.not_after);
  X509_set_pubkey(cert, subject_key.key.get());
  set_name(X509_get_subject_name(cert), plan.common_name);
  set_name(X509_get_issuer_name(cert), issuer_name);
  add_extension(cert, cert, NID_basic_constraints, plan.ca ? "critical,CA:TRUE" : "critical,CA:FALSE");
  add_extension(cert, cert, NID_key_usage, plan.ca ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature");
  EVP_MD_CTX* ctx = sm2_sign_context(issuer_key.key.get());
  // Signing comes after every field and extension is set, because the signature covers them all.
  // The prepared context is used since it carries the SM2 user ID.
  X509_sign_ctx(cert, ctx);
  EVP_MD_CTX_free(ctx);
  unsigned char* out = nullptr;
  // Given a null pointer, i2d_X509() allocates the buffer itself. The bytes are copied into the
  // string before that buffer is released.
  const int n = i2d_X509(cert, &out);
  std::string der(reinterpret_cast<char*>(out), n);
  OPENSSL_free(out);
  X509_free(cert);
  return der;
}

std::string sm2_sign(const Sm2Key& key, const std::string& data) {
  EVP_MD_CTX* ctx = sm2_sign_context(key.key.get());
  std::size_t size = 0;
  // The first call, without a buffer, reports the largest size possible. The second writes the
  // signature and sets `size` to the real length, which varies because DER integers do, so the
  // string is cut to it at the end.
  EVP_DigestSign(ctx, nullptr, &size, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  std::string sig(size, '\0');
  EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &size,
                 reinterpret_cast<const unsigned char*>(data.data()), data.size());
  EVP_MD_CTX_free(ctx);
  sig.resize(size);
  return sig;
}

std::string sign_with_seal(const std::string& seal, const std::string& signer_cert, const Sm2Key& key,
                           const std::string& description, const std::string& path) {
  // The seal goes in byte for byte, so its maker's signature stays intact whoever signs here.
  // Nothing checks that `signer_cert` is in the seal's certificate list, so a caller can combine a
  // genuine seal with a signer it was not made for.
  const std::string tbs = seq({integer(4), seal, gtime("20240101000000Z"), bits(sm3(description)), ia5(path)});
  return seq({tbs, octets(signer_cert), kSm2WithSm3Oid, bits(sm2_sign(key, tbs))});
}

// Version 4 keeps the signer's certificate and algorithm outside the signed part and the time as
// GeneralizedTime. Version 1 signs both of them too and stores the time as text in a BIT STRING.
// The description is hashed with SM3 in both, whatever digest method the plan sets for the file
// references.
std::string make_ses_signature(const SignaturePlan& plan, const std::string& description, const std::string& path) {
  const std::string seal = make_seal(plan.seal);
  if (plan.seal.version == 4) {
    const std::string tbs = seq({integer(4), seal, gtime(plan.time), bits(sm3(description)), ia5(path)});
    return seq({tbs, octets(plan.signer_cert), kSm2WithSm3Oid, bits(broken_if(sm2_sign(plan.signer_key, tbs), plan.break_value))});
  }
  const std::string tbs = seq({integer(1), seal, bits(plan.time), bits(sm3(description)), ia5(path), octets(plan.signer_cert),
                               kSm2WithSm3Oid});
  return seq({tbs, bits(broken_if(sm2_sign(plan.signer_key, tbs), plan.break_value))});
}

// Works in the order the data depends on: digests of the files, then the description that lists
// them, then the signature over that description, and last the optional seal file. Changing an
// earlier piece afterwards makes the later ones wrong.
std::string make_signed_package(const SignaturePlan& plan, int pages) {
  auto files = unsigned_files(pages);
  // A method that is not recognised falls back to SM3 for the digests, while the description still
  // states the method from the plan. A package naming an unknown method can therefore be built.
  const std::string digest_name = signatures::digest_name(plan.check_method).value_or("SM3");
  std::string refs;
  // At this point `files` holds only the document itself. The signature list, description, value
  // and seal file are added after the loop, so none of them gets a reference.
  for (const auto& [name, bytes] : files)
    refs += "<ofd:Reference FileRef=\"/" + name + "\"><ofd:CheckValue>" + base64(signatures::digest(digest_name, bytes).value()) +
            "</ofd:CheckValue></ofd:Reference>";
  // Paths written into the XML start at the package root with a slash, but the keys of `files`
  // have none, hence the substr(1) below.
  const std::string seal_path = "/Doc_0/Signs/Sign_0/Seal.esl";
  const std::string description_path = "/Doc_0/Signs/Sign_0/Signature.xml";
  // The stamp refers to page ID 100, the first page from unsigned_files(), so a package needs at
  // least one page for it to point at something.
  const std::string description =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:Signature xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:SignedInfo>"
      "<ofd:Provider ProviderName=\"lumvo-test\" Version=\"1\" Company=\"Lumvo\"/>"
      "<ofd:SignatureMethod>1.2.156.10197.1.501</ofd:SignatureMethod><ofd:SignatureDateTime>20240101080000"
      "</ofd:SignatureDateTime><ofd:References CheckMethod=\"" + plan.check_method + "\">" + refs +
      "</ofd:References><ofd:StampAnnot ID=\"2\" PageRef=\"100\" Boundary=\"150 240 40 40\"/>" +
      (plan.seal_file.empty() ? "" : "<ofd:Seal><ofd:BaseLoc>" + seal_path + "</ofd:BaseLoc></ofd:Seal>") + "</ofd:SignedInfo>"
      "<ofd:SignedValue>/Doc_0/Signs/Sign_0/SignedValue.dat</ofd:SignedValue></ofd:Signature>";
  files["Doc_0/Signs/Signatures.xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:Signatures xmlns:ofd=\"http://www.ofdspec.org/2016\">"
      "<ofd:MaxSignId>2</ofd:MaxSignId><ofd:Signature ID=\"1\" Type=\"Seal\" BaseLoc=\"Sign_0/Signature.xml\"/></ofd:Signatures>";
  // These must be exactly the bytes passed to make_ses_signature(), since the signature holds
  // their digest.
  files["Doc_0/Signs/Sign_0/Signature.xml"] = description;
  const std::string value = make_ses_signature(plan, description, description_path);
  files["Doc_0/Signs/Sign_0/SignedValue.dat"] = value;
  // "same" takes the seal back out of the finished signature instead of calling make_seal() again.
  // SM2 signatures contain a random part, so a second seal would have different bytes.
  if (plan.seal_file == "same")
    files[seal_path.substr(1)] = std::string(ses::read_signature(value).signature->seal.whole);
  else if (!plan.seal_file.empty())
    files[seal_path.substr(1)] = plan.seal_file;
  return package_of(files);
}

TestPki make_test_pki() {
  TestPki pki{make_sm2_key(), make_sm2_key(), make_sm2_key(), {}, {}, {}};
  const std::time_t from = 1577836800, to = 2208988800;  // 2020-01-01 to 2040-01-01
  // The root signs itself. Its common name is repeated as the issuer name of the other two,
  // because a chain is built by matching issuer to subject.
  pki.root_cert = make_certificate({"Lumvo Test Root", from, to, true}, pki.root_key, pki.root_key, "Lumvo Test Root");
  pki.maker_cert = make_certificate({"Lumvo Seal Maker", from, to, false}, pki.maker_key, pki.root_key, "Lumvo Test Root");
  pki.signer_cert = make_certificate({"Lumvo Signer", from, to, false}, pki.signer_key, pki.root_key, "Lumvo Test Root");
  return pki;
}

SignaturePlan valid_plan(const TestPki& pki, int version) {
  SignaturePlan plan;
  plan.seal.version = version;
  plan.seal.maker_cert = pki.maker_cert;
  plan.seal.maker_key = pki.maker_key;
  // Listing the signer's certificate in the seal ties the two together. Without it the seal would
  // not be bound to this signer.
  plan.seal.bound_certs = {pki.signer_cert};
  plan.signer_cert = pki.signer_cert;
  plan.signer_key = pki.signer_key;
  if (version == 1) {
    plan.seal.valid_from = "20200101000000Z";
    // Version 1 copies this text into the signature unchanged, so it takes the place of the
    // GeneralizedTime default.
    plan.time = "2024-01-01T00:00:00Z";
  }
  return plan;
}

}  // namespace lumvo::testing
