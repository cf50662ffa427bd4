// Checking the signatures of the corpus's signed documents, and of copies tampered with here.
#include <gtest/gtest.h>

#include "signature_packages.h"
#include "signatures/verifier.h"

namespace lumvo::signatures {
namespace {

using testing::corpus_ofd_dir;
using testing::edited_package;
using testing::file_bytes;

// Declares `corpus_file` in the surrounding scope, so it can be used once per scope. GTEST_SKIP()
// returns from the test, so inside a loop one missing document also ends the cases after it.
#define REQUIRE_CORPUS(name)                                                                     \
  const auto corpus_file = corpus_ofd_dir() / (name);                                           \
  if (!std::filesystem::exists(corpus_file)) GTEST_SKIP() << "corpus document not found: " << corpus_file

// Lists each verdict with the detail of all its checks. It is appended to failure messages, so a
// wrong verdict shows which check caused it.
std::string describe(const DocumentReport& r) {
  std::string out = r.error;
  for (const auto& s : r.signatures) {
    out += "\n[" + s.id + "] " + s.verdict_text;
    for (int i = 0; i < kCheckCount; ++i) out += "\n  " + std::string(kCheckNames[i]) + ": " + s.checks[i].detail;
  }
  return out;
}

TEST(CorpusSignatures, SignedDocumentsGetTheirVerdictAndSayWhoSigned) {
  // Verdicts are compared in full. A null seal name means that the name is not compared for that
  // document.
  const struct {
    const char* file;
    const char* verdict;
    int version;
    const char* seal_name;
  } cases[] = {
      {"V4RideRight.ofd", "签名有效", 4, "OFD R&W 测试用印章"},
      {"SignScaleError.ofd", "签名有效", 4, "浙江省电子发票(票据)综合服务平台专用章"},
      {"1.ofd", "签名有效", 4, nullptr},
      // An invoice whose signature leaves out OFD.xml, and with it the invoice's fields there.
      {"999.ofd", "签名未覆盖全部文件：/OFD.xml", 4, "测试全国统一发票监制章国家税务总局重庆市税务局"},
      // Its Document.xml no longer has the digest it was signed with.
      {"发票示例.ofd", "文档已被修改", 4, "测试全国统一发票监制章国家税务总局重庆市税务局"},
  };
  for (const auto& c : cases) {
    REQUIRE_CORPUS(c.file);
    const DocumentReport r = verify_file(corpus_file.string(), {});
    ASSERT_EQ(r.signatures.size(), 1u) << c.file << describe(r);
    const auto& s = r.signatures[0];
    EXPECT_EQ(s.verdict_text, c.verdict) << c.file << describe(r);
    EXPECT_EQ(s.ses_version, c.version) << c.file;
    ASSERT_TRUE(s.seal && s.signer) << c.file;
    if (c.seal_name) EXPECT_EQ(s.seal->name, c.seal_name);
    EXPECT_FALSE(s.signer->subject.empty());
    EXPECT_FALSE(s.signing_time.empty());
    // These five pass for all the documents, including the two without a valid verdict. They
    // concern the signature, its seal and its dates, whereas a changed or uncovered file is found
    // by comparing the package with the signed list.
    for (const auto i : {kSignedHash, kValue, kSealSignature, kSealBinding, kValidity})
      EXPECT_EQ(s.checks[i].state, CheckState::Passed) << c.file << " " << kCheckNames[i];
    // No roots are passed to verify_file(), so the chain stays unchecked, and that alone does not
    // spoil a valid verdict.
    EXPECT_EQ(s.checks[kChain].detail, kChainNotChecked);
    EXPECT_FALSE(s.stamps.empty());
    EXPECT_EQ(all_valid(r), std::string(c.verdict) == "签名有效");
  }
  REQUIRE_CORPUS("发票示例.ofd");
  const auto invoice = verify_file(corpus_file.string(), {});
  // The detail must name the changed file, not merely say that something differs.
  EXPECT_NE(invoice.signatures[0].checks[kFiles].detail.find("/Doc_0/Document.xml"), std::string::npos);
}

// A document signed twice: the first signature covers the signature list, which the second
// one changed.
TEST(CorpusSignatures, ALaterSignatureDoesNotBreakAnEarlierOne) {
  REQUIRE_CORPUS("h.ofd");
  const DocumentReport r = verify_file(corpus_file.string(), {});
  ASSERT_EQ(r.signatures.size(), 2u) << describe(r);
  for (const auto& s : r.signatures) EXPECT_EQ(s.verdict_text, "签名有效") << describe(r);
  // The changed list is still mentioned in the detail of the first signature, even though its
  // verdict is valid.
  EXPECT_NE(r.signatures[0].checks[kFiles].detail.find("Signatures.xml"), std::string::npos);
}

TEST(CorpusSignatures, UnsignedDocumentsHaveNothingToCheck) {
  for (const char* file : {"signout.ofd", "发票监制章-数科.ofd"}) {
    REQUIRE_CORPUS(file);
    const DocumentReport r = verify_file(corpus_file.string(), {});
    // Having no signatures is not an error, so both the error text and the list are empty.
    EXPECT_TRUE(r.error.empty()) << file << r.error;
    EXPECT_TRUE(r.signatures.empty()) << file;
  }
}

TEST(CorpusSignatures, EveryCorpusSignatureGetsAVerdict) {
  if (!std::filesystem::exists(corpus_ofd_dir())) GTEST_SKIP() << "corpus not found: " << corpus_ofd_dir();
  // No particular verdict is expected here, only that there is one. Verdicts are printed for
  // reading, and a file that yields no signatures adds nothing to check.
  for (const auto& entry : std::filesystem::directory_iterator(corpus_ofd_dir())) {
    const DocumentReport r = verify_file(entry.path().string(), {});
    for (const auto& s : r.signatures) {
      EXPECT_FALSE(s.verdict_text.empty()) << entry.path();
      std::cout << entry.path().filename().string() << " [" << s.id << "] " << s.verdict_text << "\n";
    }
  }
}

// One change each, to a copy of a document whose signature holds.
TEST(CorpusSignatures, TamperedCopiesGetTheRightVerdict) {
  REQUIRE_CORPUS("SignScaleError.ofd");
  const std::string original = file_bytes(corpus_file);
  const std::string page = "Doc_0/Pages/Page_0/Content.xml";
  const std::string description = "Doc_0/Signs/Sign_0/Signature.xml";
  const std::string value_file = "Doc_0/Signs/Sign_0/SignedValue.dat";
  // The unchanged document must pass first. Otherwise the failures below could not be put down to
  // the edits.
  const DocumentReport plain = verify_package(original, {});
  ASSERT_EQ(plain.signatures.size(), 1u);
  ASSERT_EQ(plain.signatures[0].verdict_text, "签名有效");

  const auto read = [&](const std::string& name) {
    std::string error;
    // value() throws when the package has no such entry, so a wrong path stops the test instead of
    // editing an empty string.
    return Package::open(original, &error)->read(name).value();
  };
  std::string changed_page = read(page);
  changed_page[changed_page.size() / 2] ^= 0x01;
  std::string changed_description = read(description);
  // A space between elements leaves the meaning of the XML alone but changes its bytes, and the
  // signed digest is over the bytes. If the marker were not found, insert() would throw, so the
  // case cannot pass without an edit.
  changed_description.insert(changed_description.find("<ofd:SignedValue>"), " ");
  std::string flipped_value = read(value_file);
  flipped_value[flipped_value.size() - 5] ^= 0x10;  // inside the signature value's last bytes

  // An edit maps a file name to its new bytes, which replace or add the file, or to nullopt, which
  // removes it. `failing` is the check expected to fail, with kCheckCount meaning that no single
  // check is named, as for the added file.
  const struct {
    const char* what;
    testing::PackageEdits edits;
    const char* verdict;
    CheckIndex failing;
  } cases[] = {
      {"one byte of a page changed", {{page, changed_page}}, "文档已被修改", kFiles},
      {"a page removed", {{page, std::nullopt}}, "文档已被修改", kFiles},
      {"a file added", {{"Doc_0/Res/extra.png", std::string("\x89PNG", 4)}}, "签名未覆盖全部文件：/Doc_0/Res/extra.png", kCheckCount},
      {"Signature.xml changed", {{description, changed_description}}, "文档已被修改", kSignedHash},
      {"a bit of the signature value flipped", {{value_file, flipped_value}}, "签名无效：签名值验证失败", kValue},
  };
  for (const auto& c : cases) {
    const DocumentReport r = verify_package(edited_package(original, c.edits), {});
    ASSERT_EQ(r.signatures.size(), 1u) << c.what;
    // rfind() with position 0 tests whether the text starts with the expected verdict, so anything
    // that follows it is accepted.
    EXPECT_EQ(r.signatures[0].verdict_text.rfind(c.verdict, 0), 0u) << c.what << describe(r);
    // kCheckCount is one past the last check and must not be used as an index.
    if (c.failing != kCheckCount)
      EXPECT_EQ(r.signatures[0].checks[c.failing].state, CheckState::Failed) << c.what << describe(r);
    EXPECT_FALSE(all_valid(r));
  }
}

}  // namespace
}  // namespace lumvo::signatures

namespace lumvo::signatures {
namespace {

// Signatures of type "Sign" carry a PKCS#7 signature (GM/T 0010): with signed attributes
// holding the description's digest, or carrying that digest as their content.
TEST(CorpusSignatures, PlainSignaturesThatCarryTheDigestAsContentAreChecked) {
  REQUIRE_CORPUS("keyword.ofd");
  const DocumentReport r = verify_file(corpus_file.string(), {});
  ASSERT_EQ(r.signatures.size(), 2u) << describe(r);
  const auto& plain = r.signatures[1];
  EXPECT_EQ(plain.type, "Sign");
  // The digest of the description, the signature value and the dates hold even though a file was
  // changed later. The failure must show up in the file check alone.
  for (const auto i : {kSignedHash, kValue, kValidity}) EXPECT_EQ(plain.checks[i].state, CheckState::Passed) << describe(r);
  // Its OFD.xml was changed after both signatures.
  EXPECT_EQ(plain.checks[kFiles].detail, "文件摘要不符：/OFD.xml");
  EXPECT_EQ(plain.verdict_text, "文档已被修改");
}

TEST(CorpusSignatures, PlainDigitalSignaturesAreCheckedWithoutASeal) {
  REQUIRE_CORPUS("testImageNotFound.ofd");
  const std::string original = file_bytes(corpus_file);
  const DocumentReport r = verify_package(original, {});
  ASSERT_EQ(r.signatures.size(), 2u) << describe(r);
  const auto& plain = r.signatures[1];
  EXPECT_EQ(plain.type, "Sign");
  EXPECT_EQ(plain.verdict_text, "签名有效") << describe(r);
  // A signature without a seal marks the seal check as not applicable instead of failed, so the
  // verdict above can still be valid.
  EXPECT_EQ(plain.checks[kSealSignature].state, CheckState::NotApplicable);
  EXPECT_FALSE(plain.seal);
  ASSERT_TRUE(plain.signer);
  EXPECT_EQ(plain.signing_time, "2022-11-01 09:22:33");

  const std::string description = "Doc_0/Signs/Sign_1/Signature.xml";
  std::string error;
  std::string changed = Package::open(original, &error)->read(description).value();
  // The newline goes just before the closing tag of the root element, so again the bytes change
  // while the content does not.
  changed.insert(changed.rfind("</ofd:Signature>"), "\n");
  const DocumentReport tampered = verify_package(edited_package(original, {{description, changed}}), {});
  ASSERT_EQ(tampered.signatures.size(), 2u);
  // The altered description is reported as a changed document, not as a bad signature value,
  // because its digest no longer matches the signed one.
  EXPECT_EQ(tampered.signatures[1].verdict_text, "文档已被修改");
  EXPECT_EQ(tampered.signatures[1].checks[kSignedHash].state, CheckState::Failed) << describe(tampered);
}

}  // namespace
}  // namespace lumvo::signatures
