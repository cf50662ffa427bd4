// A plain digital signature (PKCS#7 / GM/T 0010 SignedData) as OFD documents carry for
// signatures of type "Sign": the signer's certificate, the signed attributes and the value.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumvo::signatures {

struct Pkcs7Signature {
  std::vector<std::string_view> certificates;  // DER, as carried
  std::string_view signer_cert;                // the one the signer info names (DER)
  std::string digest;                          // OpenSSL digest name ("SM3", "SHA256", …)
  std::string algorithm;                       // the signature algorithm as a signature OID
  std::optional<std::string> message_digest;   // the signed attribute, when attributes are signed
  std::string signed_attributes;               // their DER as signed (SET), empty without attributes
  std::optional<std::string> content;          // the signed content when it is carried inside
  std::string_view value;
  std::string time;                            // the signingTime attribute, readable, or empty
};

struct Pkcs7Result {
  std::optional<Pkcs7Signature> signature;
  std::string error;
};

Pkcs7Result read_pkcs7(std::string_view der);

}  // namespace lumvo::signatures
