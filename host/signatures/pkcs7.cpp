// Reading PKCS#7 SignedData (see pkcs7.h).
#include "pkcs7.h"

#include <map>

#include "certificates.h"
#include "der.h"
#include "digests.h"
#include "times.h"

namespace lumvo::signatures {

namespace {

using der::Element;

// Turns the DER bytes of a plain signature into a Pkcs7Signature. The reader goes from the outer
// content type down to the signed data, collects the certificates, then takes the first signer
// info apart, and returns a message as soon as a required part is missing. Certificates, the
// signer's certificate and the value are views into the input, so the caller's buffer must outlive
// the result. No signature is verified here; the fields are laid out for the checks that follow.
// Only the keys of this table are consulted, to accept or refuse the content type.
const std::map<std::string, std::string> kSignedDataTypes = {
    {"1.2.840.113549.1.7.2", "PKCS#7"}, {"1.2.156.10197.6.1.4.2.2", "GM/T 0010"}};

// Passes a failed read straight through, so the caller tests one optional for both an unreadable
// element and unreadable children.
std::optional<std::vector<Element>> kids(const std::optional<Element>& e) {
  return e ? der::children(*e) : std::nullopt;
}

// An algorithm identifier is a SEQUENCE whose first member is the OID; parameters after it are
// ignored. Gives an empty string when there is no readable OID.
std::string oid_of_first(const Element& e) {
  const auto k = der::children(e);
  return k && !k->empty() ? der::oid_text((*k)[0]).value_or("") : "";
}

// The signature OID for a digest and an encryption algorithm as signer infos name them.
std::string signature_oid(const std::string& digest, const std::string& encryption) {
  if (encryption.rfind("1.2.156.10197.1.301", 0) == 0 || encryption == "1.2.156.10197.1.501") return "1.2.156.10197.1.501";
  if (encryption == "1.2.840.113549.1.1.1") return digest == "SHA1" ? "1.2.840.113549.1.1.5" : "1.2.840.113549.1.1.11";
  if (encryption == "1.2.840.10045.2.1") return digest == "SHA1" ? "1.2.840.10045.4.1" : "1.2.840.10045.4.3.2";
  return encryption;
}

// The certificate whose serial number is the signer info's; the first one otherwise.
std::string_view signer_of(const std::vector<std::string_view>& certs, const Element& issuer_and_serial) {
  const auto parts = der::children(issuer_and_serial);
  for (const auto& c : certs) {
    const auto info = certificate_info(c);
    // The signer info names its certificate as { issuer, serial }, so index 1 is the serial; the
    // issuer is not compared. A certificate that cannot be parsed is passed over.
    if (!parts || parts->size() < 2 || !info) continue;
    std::string serial;
    // Spells the serial in upper-case hex without leading zeros to match the certificate's text:
    // the bytes 00 8F become "008F", then "8F".
    for (const unsigned char b : (*parts)[1].content) {
      static const char* hex = "0123456789ABCDEF";
      serial += hex[b >> 4];
      serial += hex[b & 15];
    }
    while (serial.size() > 1 && serial[0] == '0') serial.erase(0, 1);
    if (serial == info->serial) return c;
  }
  // With no certificates the view is empty, which read_pkcs7 reports as an error.
  return certs.empty() ? std::string_view{} : certs[0];
}

// The content carried inside: contentInfo { type, [0] EXPLICIT OCTET STRING }.
std::optional<std::string> embedded_content(const Element& content_info) {
  const auto parts = der::children(content_info);
  if (!parts || parts->size() < 2 || (*parts)[1].tag != der::tag::context(0)) return std::nullopt;
  const auto inner = der::children((*parts)[1]);
  if (!inner || inner->empty() || (*inner)[0].tag != der::tag::OctetString) return std::nullopt;
  return std::string((*inner)[0].content);
}

void read_attributes(const Element& attrs, Pkcs7Signature& out) {
  out.signed_attributes = der::encode(der::tag::Set, attrs.content);  // signed as a SET, stored [0]
  for (const auto& attr : der::children(attrs).value_or(std::vector<Element>{})) {
    const auto a = der::children(attr);
    if (!a || a->size() < 2) continue;
    const auto type = der::oid_text((*a)[0]).value_or("");
    const auto values = der::children((*a)[1]);
    if (!values || values->empty()) continue;
    if (type == "1.2.840.113549.1.9.4") out.message_digest = std::string((*values)[0].content);
    if (type == "1.2.840.113549.1.9.5") out.time = ses::readable_time((*values)[0].content);
  }
}

}  // namespace

Pkcs7Result read_pkcs7(std::string_view bytes) {
  const auto top = kids(der::read_element(bytes));
  if (!top || top->size() < 2 || !kSignedDataTypes.count(der::oid_text((*top)[0]).value_or("")))
    return {std::nullopt, "不是 PKCS#7 签名数据"};
  const auto wrapped = der::children((*top)[1]);
  const auto signed_data = wrapped && !wrapped->empty() ? der::children((*wrapped)[0]) : std::nullopt;
  // Four is the least a SignedData can have: version, digest algorithms, content info and signer
  // infos. Certificates and revocation lists are optional and come before the last.
  if (!signed_data || signed_data->size() < 4) return {std::nullopt, "PKCS#7 签名数据结构不完整"};
  Pkcs7Signature out;
  out.content = embedded_content((*signed_data)[2]);
  for (const auto& e : *signed_data)
    if (e.tag == der::tag::context(0))
      for (const auto& c : der::children(e).value_or(std::vector<Element>{})) out.certificates.push_back(c.whole);
  // The optional members shift the index of the signer infos, but they stay last.
  const auto infos = der::children(signed_data->back());
  if (!infos || infos->empty()) return {std::nullopt, "PKCS#7 签名数据没有签名者信息"};
  const auto info = der::children((*infos)[0]);
  if (!info || info->size() < 5) return {std::nullopt, "PKCS#7 签名者信息结构不完整"};
  // Index 3 is the first place after version, issuer and serial, and digest algorithm. Signed
  // attributes may stand there and move the rest by one: the algorithm is then at 4 and the value
  // at 5, so five members are enough only without attributes.
  std::size_t at = 3;
  out.digest = digest_name(oid_of_first((*info)[2])).value_or("");
  if ((*info)[at].tag == der::tag::context(0)) read_attributes((*info)[at++], out);
  if (at + 1 >= info->size() || (*info)[at + 1].tag != der::tag::OctetString) return {std::nullopt, "PKCS#7 签名值缺失"};
  out.algorithm = signature_oid(out.digest, oid_of_first((*info)[at]));
  out.value = (*info)[at + 1].content;
  out.signer_cert = signer_of(out.certificates, (*info)[1]);
  if (out.signer_cert.empty()) return {std::nullopt, "PKCS#7 签名数据中没有签名者证书"};
  return {out, {}};
}

}  // namespace lumvo::signatures
