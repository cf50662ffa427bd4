// Checking signatures made here with SM2 keys and certificates: both SES forms, valid and not.
#include <gtest/gtest.h>

#include "ses_builder.h"
#include "signature_packages.h"
#include "signatures/verifier.h"

namespace lumvo::signatures {
namespace {

using testing::make_certificate;
using testing::make_signed_package;
using testing::valid_plan;

// One set for all tests here. Roots and certificates taken from separate sets would not match, and
// the chain and binding checks would fail for the wrong reason.
const testing::TestPki& pki() {
  static const testing::TestPki p = testing::make_test_pki();
  return p;
}

// Fails the test unless the package gives exactly one signature and no document error. It uses
// EXPECT because ASSERT cannot return from a function with a result; an empty report stands in
// when there is none, so callers can go on.
SignatureReport only_signature(const std::string& package, const std::vector<std::string>& roots = {}) {
  const DocumentReport r = verify_package(package, roots);
  EXPECT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.signatures.size(), 1u);
  return r.signatures.empty() ? SignatureReport{} : r.signatures[0];
}

TEST(MadeSignatures, ValidSignaturesOfBothFormsHoldAndSayWhatTheyAre) {
  for (const int version : {1, 4}) {
    const auto s = only_signature(make_signed_package(valid_plan(pki(), version)));
    EXPECT_EQ(s.verdict_text, "签名有效") << version;
    EXPECT_EQ(s.ses_version, version);
    // The chain is not in this list because no root is given. Its detail must then say it was not
    // checked, and the verdict is valid all the same.
    for (const auto i : {kFiles, kSignedHash, kValue, kSealSignature, kValidity})
      EXPECT_EQ(s.checks[i].state, CheckState::Passed) << version << " " << kCheckNames[i] << ": " << s.checks[i].detail;
    EXPECT_EQ(s.checks[kChain].detail, kChainNotChecked);
    ASSERT_TRUE(s.seal && s.signer);
    EXPECT_EQ(s.seal->name, "测试专用章");
    EXPECT_EQ(s.seal->id, "TEST-SEAL-0001");
    EXPECT_NE(s.signer->subject.find("CN=Lumvo Signer"), std::string::npos) << s.signer->subject;
    EXPECT_NE(s.signer->issuer.find("CN=Lumvo Test Root"), std::string::npos) << s.signer->issuer;
    EXPECT_EQ(s.signing_time, "2024-01-01 00:00:00");
    ASSERT_EQ(s.stamps.size(), 1u);
    EXPECT_EQ(s.stamps[0].page_number, 1);
    EXPECT_EQ(s.stamps[0].boundary, "150 240 40 40");
  }
}

TEST(MadeSignatures, BrokenSignaturesGetTheirVerdict) {
  // 2020-01-01 00:00:00 UTC. The signer certificate below runs for one day from here, long before
  // the signing time of 2024-01-01; the maker's ends an hour before this moment.
  const std::time_t from = 1577836800;
  struct Expired {
    std::string signer, maker;
  } const expired{
      make_certificate({"Lumvo Signer", from, from + 86400, false}, pki().signer_key, pki().root_key, "Lumvo Test Root"),
      make_certificate({"Lumvo Seal Maker", from - 86400, from - 3600, false}, pki().maker_key, pki().root_key, "Lumvo Test Root")};
  const struct {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything; the expired
    // certificates are handed in as an argument instead.
    void (*change)(testing::SignaturePlan&, const Expired&);
    const char* verdict;
    CheckIndex failing;
  } cases[] = {
      {"signature value broken", [](auto& s, auto&) { s.break_value = true; }, "签名无效", kValue},
      {"seal maker's signature broken", [](auto& s, auto&) { s.seal.break_maker_signature = true; }, "签名无效", kSealSignature},
      {"signed with another key", [](auto& s, auto&) { s.signer_key = testing::make_sm2_key(); }, "签名无效", kValue},
      {"signer certificate expired before signing",
       [](auto& s, const Expired& e) {
         s.signer_cert = e.signer;
         // The seal has to be bound to the replaced certificate as well. Otherwise the binding
         // would fail too, and the verdict could be "invalid" instead of the "cannot verify" that
         // expiry alone gives.
         s.seal.bound_certs = {e.signer};
       },
       "无法验证：", kValidity},
      {"maker certificate expired before the seal was made", [](auto& s, const Expired& e) { s.seal.maker_cert = e.maker; },
       "无法验证：", kValidity},
      {"seal expired before signing", [](auto& s, auto&) { s.seal.valid_to = "20210101000000Z"; }, "无法验证：", kValidity},
  };
  for (const int version : {1, 4}) {
    for (const auto& c : cases) {
      // A new plan for each case, so one breakage does not carry over into the next.
      auto plan = valid_plan(pki(), version);
      c.change(plan, expired);
      const auto s = only_signature(make_signed_package(plan));
      // Compares only the start, because a reason may follow: "签名无效" also accepts "签名无效：" with any
      // text after it.
      EXPECT_EQ(s.verdict_text.rfind(c.verdict, 0), 0u) << version << " " << c.what << ": " << s.verdict_text;
      EXPECT_EQ(s.checks[c.failing].state, CheckState::Failed) << version << " " << c.what;
    }
  }
}

TEST(MadeSignatures, TheChainIsCheckedOnlyAgainstTrustedRoots) {
  const auto other_key = testing::make_sm2_key();
  // Self-signed: the same key is certified and signs, and the issuer is its own name. It is valid
  // from 2020 to 2040, so it fails as a root because it did not issue the signer's certificate,
  // not because of its dates.
  const auto other_root = make_certificate({"Other Root", 1577836800, 2208988800, true}, other_key, other_key, "Other Root");
  const auto package = make_signed_package(valid_plan(pki(), 4));

  const auto trusted = only_signature(package, {pki().root_cert});
  EXPECT_EQ(trusted.checks[kChain].state, CheckState::Passed) << trusted.checks[kChain].detail;
  EXPECT_EQ(trusted.verdict_text, "签名有效");

  // The same package as above. Giving a root that does not fit turns a valid signature into
  // "cannot verify", so passing roots is stricter than passing none.
  const auto untrusted = only_signature(package, {other_root});
  EXPECT_EQ(untrusted.checks[kChain].state, CheckState::Failed);
  EXPECT_EQ(untrusted.verdict_text.rfind("无法验证：", 0), 0u) << untrusted.verdict_text;
}

TEST(MadeSignatures, UnreadableSignedDataIsNeverGreen) {
  const auto package = make_signed_package(valid_plan(pki(), 4));
  // An edit without bytes removes the file.
  const struct {
    const char* what;
    testing::PackageEdits edits;
  } cases[] = {
      {"value not DER", {{"Doc_0/Signs/Sign_0/SignedValue.dat", std::string("not a signature")}}},
      {"value missing", {{"Doc_0/Signs/Sign_0/SignedValue.dat", std::nullopt}}},
      {"description not XML", {{"Doc_0/Signs/Sign_0/Signature.xml", std::string("<ofd:Signature")}}},
  };
  for (const auto& c : cases) {
    // only_signature also demands an empty document error, so damage to one signature's files has
    // to show up in that signature's report.
    const auto s = only_signature(testing::edited_package(package, c.edits));
    EXPECT_NE(s.verdict, Verdict::Valid) << c.what;
    EXPECT_FALSE(s.verdict_text.empty()) << c.what;
  }
  // Starts with the marker of a zip entry but holds no archive. No signature is reported, and
  // all_valid must not take an empty list for success.
  const DocumentReport not_zip = verify_package("PK\x03\x04 not really", {});
  EXPECT_FALSE(not_zip.error.empty());
  EXPECT_FALSE(all_valid(not_zip));
}

}  // namespace
}  // namespace lumvo::signatures
