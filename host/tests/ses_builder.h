// Making signed OFD packages in tests and benchmarks: SM2 keys and certificates made with
// OpenSSL, seals and signatures of both SES forms (version 1 and 4) built as DER, and a
// package whose Signature.xml covers its files with SM3 digests.
#pragma once
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lumvo::testing {

struct Sm2Key {
  std::shared_ptr<EVP_PKEY> key;
};
Sm2Key make_sm2_key();

struct CertificatePlan {
  std::string common_name;
  std::time_t not_before = 0, not_after = 0;
  bool ca = false;
};
// A certificate for `subject_key`, signed by `issuer_key` as `issuer_name` (self-signed when
// they are the subject's), with SM2-with-SM3 and the default user ID. DER.
std::string make_certificate(const CertificatePlan& plan, const Sm2Key& subject_key, const Sm2Key& issuer_key,
                             const std::string& issuer_name);

// An SM2-with-SM3 signature value (DER) with the default user ID.
std::string sm2_sign(const Sm2Key& key, const std::string& data);

struct SealPlan {
  int version = 4;  // 1 or 4
  std::string id = "TEST-SEAL-0001";
  std::string name = "测试专用章";
  std::string valid_from = "20200101000000Z", valid_to = "20401231000000Z";
  std::string maker_cert;  // DER
  Sm2Key maker_key;
  std::vector<std::string> bound_certs;  // the seal's certificate list
  bool break_maker_signature = false;
};

struct SignaturePlan {
  SealPlan seal;
  std::string signer_cert;  // DER
  Sm2Key signer_key;
  std::string time = "20240101000000Z";  // GeneralizedTime for version 4, text for version 1
  bool break_value = false;
  std::string check_method = "1.2.156.10197.1.401";  // the references' digest method
  // A seal file (Seal.esl) written beside the signature and named by its description, not
  // among the files it covers: nothing when empty, the signature's own seal when "same".
  std::string seal_file;
};

// The SES_Signature DER over `signed_description` (the Signature.xml bytes it hashes).
std::string make_ses_signature(const SignaturePlan& plan, const std::string& signed_description,
                               const std::string& description_path);
std::string make_seal(const SealPlan& plan);

// A version 4 SES_Signature carrying `seal` (DER, as another signature holds it), signed
// with `key` for `signer_cert`.
std::string sign_with_seal(const std::string& seal, const std::string& signer_cert, const Sm2Key& key,
                           const std::string& signed_description, const std::string& description_path);

std::string base64(const std::string& bytes);

// A package of `pages` pages, signed with `plan`: every file covered by SM3 digests.
std::string make_signed_package(const SignaturePlan& plan, int pages = 2);

// A ready-made signer: a root, a maker and a signer certificate valid 2020–2040.
struct TestPki {
  Sm2Key root_key, maker_key, signer_key;
  std::string root_cert, maker_cert, signer_cert;
};
TestPki make_test_pki();
SignaturePlan valid_plan(const TestPki& pki, int version);

}  // namespace lumvo::testing
