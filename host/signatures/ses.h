// The electronic seal and signature structures of SES documents (the 2014 form, version 1,
// and the 2020 form, version 4), read from DER. Views point into the caller's bytes.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumvo::ses {

struct SealInfo {
  std::string vendor;                      // the header's maker id
  long long header_version = 0;
  std::string id;                          // esID
  long long type = 0;                      // 1 official seal, 2 personal seal, …
  std::string name;
  std::vector<std::string_view> cert_list;  // the certificates the seal is bound to (DER)
  struct CertDigest {
    std::string algorithm;  // as written ("SM3", "sha256", an OID)
    std::string_view value;
  };
  std::vector<CertDigest> cert_digests;     // or their digests, in the digest-list form
  std::string created, valid_from, valid_to;  // "YYYY-MM-DD HH:MM:SS" in UTC, or empty
  std::string picture_type;                // "PNG", "ofd", …
  std::string_view picture;
  long long width_mm = 0, height_mm = 0;
};

struct Seal {
  SealInfo info;
  std::string_view maker_cert;       // DER
  std::string maker_algorithm;       // OID
  std::string_view maker_signature;  // the signature value's bytes
  std::string signed_part;           // the bytes the maker signed
  std::string_view whole;            // the seal as encoded
};

struct Signature {
  int version = 0;  // 1 or 4
  Seal seal;
  std::string time;                // as "YYYY-MM-DD HH:MM:SS" in UTC when readable, else as written
  std::string_view data_hash;      // the digest of the signed file
  std::string property_info;       // the signed file's path
  std::string_view signer_cert;    // DER
  std::string algorithm;           // OID
  std::string_view value;          // the signature value's bytes
  std::string_view signed_part;    // TBS_Sign as encoded
  bool trailing_bytes = false;     // bytes follow the structure
};

// A seal read on its own (a Seal.esl file); the reason when the bytes are not one.
struct SealResult {
  std::optional<Seal> seal;
  std::string error;
  bool trailing_bytes = false;
};
SealResult read_seal(std::string_view der);

struct SignatureResult {
  std::optional<Signature> signature;
  std::string error;
};
SignatureResult read_signature(std::string_view der);

}  // namespace lumvo::ses
