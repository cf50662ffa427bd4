// Forgeries made from genuine signed documents: none may read "签名有效" or exit with 0, and
// the work each takes stays bounded.
#include <gtest/gtest.h>

#include "forged_packages.h"
#include "signature_packages.h"
#include "signatures/verifier.h"

namespace lumvo::signatures {
namespace {

using testing::corpus_ofd_dir;
using testing::file_bytes;
using testing::replaced;

// Expands to two statements, so it needs a scope where `corpus_file` is not yet declared.
// GTEST_SKIP returns from the enclosing function, which therefore has to return void; used inside
// a loop, one absent document ends the whole test.
#define REQUIRE_CORPUS(name)                                                                     \
  const auto corpus_file = corpus_ofd_dir() / (name);                                           \
  if (!std::filesystem::exists(corpus_file)) GTEST_SKIP() << "corpus document not found: " << corpus_file

// Built on first use and then shared, so the keys and certificates that different calls put into a
// plan, a seal or the trusted roots belong to one set.
const testing::TestPki& pki() {
  static const testing::TestPki p = testing::make_test_pki();
  return p;
}

// Used as failure text: the document's error, then each signature's id and verdict.
std::string summary(const DocumentReport& r) {
  std::string out = r.error;
  for (const auto& s : r.signatures) out += " [" + s.id + "] " + s.verdict_text;
  return out;
}

std::string entry(const std::string& package, const std::string& name) {
  std::string error;
  return Package::open(package, &error)->read(name).value();
}

const std::string kPage = "Doc_0/Pages/Page_0/Content.xml";

TEST(SignatureForgeries, TwoEntriesOfOneNameAreRefusedHoweverTheSecondIsSpelled) {
  REQUIRE_CORPUS("SignScaleError.ofd");
  const std::string original = file_bytes(corpus_file);
  // Adding one attribute is enough to make the page's bytes differ from the genuine ones.
  const std::string changed = replaced(entry(original, kPage), "<ofd:Layer", "<ofd:Layer Type=\"Body\"");
  // The same name exactly, with a leading slash, with "./", with backslashes and in other letter
  // case. The error has to name kPage in each case, so entries are compared by the location they
  // stand for and not by their raw spelling.
  for (const std::string& spelled : std::vector<std::string>{kPage, "/" + kPage, "./" + kPage,
                                                             "Doc_0\\Pages\\Page_0\\Content.xml",
                                                             "DOC_0/pages/Page_0/content.XML"}) {
    const DocumentReport r = verify_package(testing::with_duplicate_entry(original, spelled, changed), {});
    // A duplicate fails the document as a whole, hence `error` and status 2 instead of a verdict
    // on one signature.
    EXPECT_EQ(r.error, "无法验证：文档包中有重名的条目 " + kPage) << spelled << summary(r);
    EXPECT_EQ(exit_status({r}), 2) << spelled;
  }
}

TEST(SignatureForgeries, ASealKeptFromAGenuineSignatureDoesNotCoverAnotherSigner) {
  REQUIRE_CORPUS("SignScaleError.ofd");
  const std::string original = file_bytes(corpus_file);
  const std::string changed = replaced(entry(original, kPage), "<ofd:Layer", "<ofd:Layer Type=\"Body\"");
  // The new signer signs the altered page with its own key, so the value check holds, and the seal
  // still carries its maker's genuine signature. Only the binding between seal and signer
  // certificate gives the forgery away, which is why the three checks are asserted separately
  // below.
  const auto forged = testing::resigned_by_another(original, {{kPage, changed}}, pki().signer_key, pki().signer_cert);
  const DocumentReport r = verify_package(forged, {});
  ASSERT_EQ(r.signatures.size(), 1u) << summary(r);
  const auto& s = r.signatures[0];
  EXPECT_EQ(s.verdict_text, "签名无效：签名者证书不属于该印章") << summary(r);
  EXPECT_EQ(s.checks[kValue].state, CheckState::Passed);
  EXPECT_EQ(s.checks[kSealSignature].state, CheckState::Passed);
  EXPECT_EQ(s.checks[kSealBinding].state, CheckState::Failed);
  EXPECT_EQ(exit_status({r}), 1);
}

TEST(SignatureForgeries, ASealBoundToOneCertificateFailsForAnotherEvenWithTrustedRoots) {
  auto plan = testing::valid_plan(pki(), 4);
  // The seal now lists the maker's certificate alone, while the plan still signs as the signer.
  // The chain check passes with the root given, so this shows that a trusted chain does not make
  // up for a failed binding.
  plan.seal.bound_certs = {pki().maker_cert};
  const DocumentReport r = verify_package(testing::make_signed_package(plan), {pki().root_cert});
  ASSERT_EQ(r.signatures.size(), 1u) << summary(r);
  EXPECT_EQ(r.signatures[0].checks[kChain].state, CheckState::Passed) << r.signatures[0].checks[kChain].detail;
  EXPECT_EQ(r.signatures[0].verdict_text, "签名无效：签名者证书不属于该印章");
}

TEST(SignatureForgeries, ADecoySignatureShelterNothing) {
  for (const char* name : {"SignScaleError.ofd", "999.ofd"}) {
    REQUIRE_CORPUS(name);
    const std::string original = file_bytes(corpus_file);
    const std::string page = entry(original, kPage);
    // One trailing space already changes the page's digest.
    const DocumentReport r = verify_package(testing::with_decoy_document(original, page + " "), {});
    ASSERT_EQ(r.signatures.size(), 2u) << name << summary(r);
    // Neither signature may come out valid, so a good result for one cannot hide what happened to
    // the other.
    for (const auto& s : r.signatures) EXPECT_NE(s.verdict, Verdict::Valid) << name << summary(r);
    EXPECT_NE(exit_status({r}), 0);
  }
}

TEST(SignatureForgeries, FilesNoSignatureCoversAreNamedWithWhatTheyAffect) {
  REQUIRE_CORPUS("999.ofd");
  const std::string original = file_bytes(corpus_file);
  const std::string forged_total =
      replaced(entry(original, "OFD.xml"), "Name=\"价税合计\">10600.00", "Name=\"价税合计\">96000.00");
  // The amount shown to the user is raised from 10600.00 to 96000.00 in a file the signature does
  // not reference. No digest can contradict that, so the verdict is Incomplete, and the report
  // must name the file and what it affects; the status is still 1.
  const DocumentReport r = verify_package(testing::edited_package(original, {{"OFD.xml", forged_total}}), {});
  ASSERT_EQ(r.signatures.size(), 1u);
  EXPECT_EQ(r.signatures[0].verdict, Verdict::Incomplete) << summary(r);
  ASSERT_EQ(r.uncovered.size(), 1u);
  EXPECT_EQ(r.uncovered[0].file, "OFD.xml");
  EXPECT_EQ(r.uncovered[0].affects, "文档元数据和文档入口");
  EXPECT_EQ(exit_status({r}), 1);
}

TEST(SignatureForgeries, ATemplateLeftOutOfTheReferencesIsNotAModification) {
  REQUIRE_CORPUS("draw_param_ref.ofd");
  const DocumentReport templates = verify_file(corpus_file.string(), {});
  ASSERT_EQ(templates.signatures.size(), 1u);
  // rfind with position 0 can match only at the start, so this tests a prefix and leaves the file
  // list after it open.
  EXPECT_EQ(templates.signatures[0].verdict_text.rfind("签名未覆盖全部文件：", 0), 0u) << summary(templates);
  ASSERT_FALSE(templates.uncovered.empty());
  for (const auto& u : templates.uncovered) EXPECT_EQ(u.affects, "模板") << u.file;
}

TEST(SignatureForgeries, HostileSignatureValuesAndListsTakeBoundedWork) {
  const std::string made = testing::make_signed_package(testing::valid_plan(pki(), 4));
  // The oversized value costs its own signature the verdict; the document still yields a report
  // with one entry.
  const DocumentReport nulls = verify_package(testing::with_null_sequence_value(made, 1'500'000), {});
  ASSERT_EQ(nulls.signatures.size(), 1u);
  EXPECT_EQ(nulls.signatures[0].verdict, Verdict::Unverifiable) << summary(nulls);

  // Too many signatures is an error of the document, unlike the bad value above, and gives status
  // 2.
  const DocumentReport crowd = verify_package(testing::with_many_signatures(10'000, 1 << 16), {});
  EXPECT_NE(crowd.error.find("签名过多"), std::string::npos) << summary(crowd);
  EXPECT_EQ(exit_status({crowd}), 2);

  // Exactly the limit is still accepted and checked, so the bound is inclusive; refusing at the
  // limit itself would break this.
  const DocumentReport many = verify_package(testing::with_many_signatures(limits::kSignatures, 1 << 16), {});
  ASSERT_EQ(many.signatures.size(), limits::kSignatures) << summary(many);
  EXPECT_EQ(many.signatures[0].verdict_text, "签名有效");
}

TEST(SignatureForgeries, EdgeCasesGetHonestVerdicts) {
  // Each call starts from a fresh valid plan, so a result comes from its one change. No roots are
  // passed, so the chain plays no part in these verdicts.
  const auto made = [](auto change) {
    auto plan = testing::valid_plan(pki(), 4);
    change(plan);
    return verify_package(testing::make_signed_package(plan), {});
  };
  const std::string value_file = "Doc_0/Signs/Sign_0/SignedValue.dat";
  const std::string plain = testing::make_signed_package(testing::valid_plan(pki(), 4));

  // An unknown digest algorithm proves nothing either way: the verdict is "cannot verify", not
  // "invalid", and repeats the identifier.
  const auto unknown = made([](auto& p) { p.check_method = "1.2.156.10197.1.401.2"; });
  EXPECT_EQ(unknown.signatures[0].verdict_text, "无法验证：不支持的摘要算法 1.2.156.10197.1.401.2");

  const auto other_seal = made([](auto& p) {
    // A copy, so the plan's own seal keeps its id and only the separate seal file differs from it.
    auto seal = p.seal;
    seal.id = "ANOTHER-SEAL";
    p.seal_file = testing::make_seal(seal);
  });
  EXPECT_EQ(other_seal.signatures[0].verdict, Verdict::Invalid) << summary(other_seal);
  const auto same_seal = made([](auto& p) { p.seal_file = "same"; });
  EXPECT_EQ(same_seal.signatures[0].verdict_text, "签名有效") << summary(same_seal);

  // der::read_element accepts bytes after an element, as the DER tests show, so the verifier
  // itself has to compare the element's size with that of the file.
  const auto trailing = verify_package(testing::edited_package(plain, {{value_file, entry(plain, value_file) + "\x05"}}), {});
  EXPECT_EQ(trailing.signatures[0].verdict_text, "签名无效：签名值之后还有多余的数据");

  // A weak digest adds a warning but does not change the verdict, so callers that look at the
  // verdict alone will not see it.
  for (const char* weak : {"MD5", "SHA1"}) {
    const auto r = made([weak](auto& p) { p.check_method = weak; });
    EXPECT_EQ(r.signatures[0].verdict_text, "签名有效") << weak;
    EXPECT_EQ(r.signatures[0].warnings, std::vector<std::string>{std::string("摘要算法强度不足（") + weak + "）"});
  }

  std::string ofd = entry(plain, "OFD.xml");
  // Only the reference in OFD.xml goes; the signature files stay in the package. The document then
  // counts as unsigned, with status 3 and not 0.
  ofd = replaced(ofd, "<ofd:Signatures>Doc_0/Signs/Signatures.xml</ofd:Signatures>", "");
  const auto stripped = verify_package(testing::edited_package(plain, {{"OFD.xml", ofd}}), {});
  EXPECT_TRUE(stripped.signatures.empty());
  EXPECT_EQ(exit_status({stripped}), 3);
}

TEST(SignatureForgeries, DocumentsLargerThanTheHostsSmallFilesAreChecked) {
  // 20 << 20 is 20,971,520 bytes, or 20 MiB.
  std::string noise(20 << 20, '\0');
  std::uint32_t x = 2463534242u;
  for (char& c : noise) {
    // A xorshift generator with a fixed seed: the same bytes on every run, and hardly
    // compressible, so the entry stays large. The state has to be unsigned, for the left shifts to
    // wrap, and not zero, since zero would only give zeros.
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x);
  }
  auto entries = testing::zip_entries(testing::make_signed_package(testing::valid_plan(pki(), 4)));
  entries.emplace_back("Doc_0/Res/scan.bin", noise);
  testing::TempDir dir;
  // The stream on the next line lives in its own braces, so it is flushed and closed before
  // verify_file opens the file. `dir` has to outlive that call too.
  const auto file = dir / "large.ofd";
  { std::ofstream(file, std::ios::binary) << testing::raw_zip(entries); }
  const DocumentReport r = verify_file(file.string(), {});
  EXPECT_TRUE(r.error.empty()) << r.error;
  ASSERT_EQ(r.uncovered.size(), 1u) << summary(r);
  EXPECT_EQ(r.uncovered[0].file, "Doc_0/Res/scan.bin");
}

TEST(SignatureForgeries, TheWorstOutcomeDecidesTheExitStatus) {
  // `unsigned_doc` stays as built, with neither an error nor a signature. `failing` holds a
  // signature with the default verdict, which must not count as valid.
  DocumentReport valid, failing, unsigned_doc, unreadable;
  valid.signatures.push_back({});
  valid.signatures[0].verdict = Verdict::Valid;
  failing.signatures.push_back({});
  unreadable.error = "无法读取文件";
  EXPECT_EQ(exit_status({valid}), 0);
  EXPECT_EQ(exit_status({valid, unsigned_doc}), 3);
  // The numbers are not ranked by size: an unreadable document (2) outweighs a failed signature
  // (1), which outweighs an unsigned document (3), and 0 needs every document valid. The order in
  // the list does not matter.
  EXPECT_EQ(exit_status({unsigned_doc, failing, valid}), 1);
  EXPECT_EQ(exit_status({failing, unreadable, unsigned_doc}), 2);
}

}  // namespace
}  // namespace lumvo::signatures
