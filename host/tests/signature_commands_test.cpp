// The page's signature commands: checking the open file, and the trusted roots kept in the
// host data folder (added from PEM or DER files through the dialog, listed, removed, and used
// for the chain).
#include <gtest/gtest.h>
#include <openssl/pem.h>

#include "commands.h"
#include "fakes.h"
#include "ses_builder.h"
#include "signatures/report.h"
#include "trusted_roots.h"

namespace lumvo {
namespace {

using namespace lumvo::testing;
using nlohmann::json;

// Parses the DER and writes it again as PEM, so both formats used in these tests hold the same
// certificate.
std::string pem_of(const std::string& der) {
  // d2i_X509() moves the pointer it is given past what it read, so it gets a separate variable.
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  // `data` points into memory owned by the BIO, so the text must be copied before BIO_free().
  std::string pem(data, n);
  BIO_free(bio);
  X509_free(cert);
  return pem;
}

// The framework creates this fixture anew for each test, so every test starts with its own folders
// and a freshly generated set of keys and certificates.
struct SignatureCommands : ::testing::Test {
  UserFolders user;
  FakeDialogs dialogs;
  InlineTasks tasks;
  PendingFiles pending;
  TestPki pki = make_test_pki();

  // A new Commands object is made for each call. What one command leaves for the next, such as an
  // added root, therefore has to survive outside it, in the user's folders. InlineTasks lets the
  // reply arrive before dispatch() returns.
  CommandOutcome run(const std::string& name, const json& args = json::object()) {
    Commands commands({user.env, dialogs, tasks, pending, {"lumvo"}, {}});
    CommandOutcome out = CommandOutcome::failure("no reply");
    commands.dispatch(name, args, [&](CommandOutcome o) { out = std::move(o); });
    return out;
  }
  json verify(const fs::path& file) { return run("verify_signatures", {{"path", file.string()}}).value; }
  // Signs a new package on every call and overwrites the file. The name is not ASCII, so the path
  // handling is exercised too.
  fs::path signed_file() {
    const auto path = user.root / "文档/已签名.ofd";
    write_text(path, make_signed_package(valid_plan(pki, 4)));
    return path;
  }
};

TEST_F(SignatureCommands, VerifyReportsTheOpenFilesSignaturesOrWhyItCannot) {
  const json report = verify(signed_file());
  EXPECT_EQ(report["error"], nullptr);
  // With no roots stored the chain check is skipped and says so, and the verdict is still valid.
  EXPECT_EQ(report["rootsSet"], false);
  ASSERT_EQ(report["signatures"].size(), 1u);
  const json& s = report["signatures"][0];
  EXPECT_EQ(s["verdictText"], "签名有效");
  EXPECT_EQ(s["verdict"], "valid");
  EXPECT_EQ(s["seal"]["name"], "测试专用章");
  // The page is a position counted from 1, not an ID: the stamp refers to page ID 100, which is
  // the first page.
  EXPECT_EQ(s["stamps"][0]["page"], 1);
  EXPECT_EQ(s["checks"].size(), static_cast<std::size_t>(signatures::kCheckCount));
  EXPECT_EQ(s["checks"][signatures::kChain]["detail"], signatures::kChainNotChecked);
  EXPECT_EQ(s["checks"][signatures::kSealBinding]["state"], "passed");

  // A file that cannot be read still yields a report, with the reason in its "error" field, so the
  // page handles one shape of answer.
  const json missing = verify(user.root / "gone.ofd");
  EXPECT_NE(missing["error"].get<std::string>().find("无法读取文件"), std::string::npos);
  EXPECT_EQ(missing["allValid"], false);
}

TEST_F(SignatureCommands, RootsAddedFromPemOrDerFilesAreListedUsedAndRemoved) {
  const auto pem = user.root / "root.pem";
  write_text(pem, pem_of(pki.root_cert));
  dialogs.answer = pem.string();
  const auto added = run("add_trusted_root");
  ASSERT_EQ(added.kind, CommandOutcome::Kind::Value) << added.error;
  EXPECT_EQ(added.value, "已添加 1 个受信任的根证书");
  EXPECT_EQ(dialogs.last_open->title, "选择根证书文件");

  const json roots = run("trusted_roots").value;
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_NE(roots[0]["subject"].get<std::string>().find("CN=Lumvo Test Root"), std::string::npos);
  // The stored file is named after the id with ".cer", also when the root came from a PEM file.
  // The id in the list is therefore enough to find it again for removal.
  EXPECT_EQ(files_under(user.config("Lumvo/trusted-roots")), std::vector<std::string>{roots[0]["id"].get<std::string>() + ".cer"});

  // The signer's certificate was issued by this root, so the chain check now runs and passes.
  const json checked = verify(signed_file());
  EXPECT_EQ(checked["rootsSet"], true);
  EXPECT_EQ(checked["signatures"][0]["checks"][signatures::kChain]["state"], "passed");
  EXPECT_EQ(checked["signatures"][0]["verdictText"], "签名有效");

  // The same certificate as DER replaces the same file.
  const auto der = user.root / "root.cer";
  write_text(der, pki.root_cert);
  dialogs.answer = der.string();
  EXPECT_EQ(run("add_trusted_root").kind, CommandOutcome::Kind::Value);
  // The count stays at 1 because the id does not depend on the format the certificate was read
  // from.
  EXPECT_EQ(run("trusted_roots").value.size(), 1u);

  EXPECT_EQ(run("remove_trusted_root", {{"id", roots[0]["id"]}}).value, "已删除根证书");
  EXPECT_TRUE(run("trusted_roots").value.empty());
  // Removing the last root returns the check to "not checked". It does not turn into a failure.
  EXPECT_EQ(verify(signed_file())["signatures"][0]["checks"][signatures::kChain]["detail"], signatures::kChainNotChecked);
}

TEST_F(SignatureCommands, WhatIsNotARootIsRefusedAndLosesNothing) {
  const auto pem = user.root / "root.pem";
  write_text(pem, pem_of(pki.root_cert));
  dialogs.answer = pem.string();
  // One good root is stored first, so the count at the end can show that none of the refused calls
  // removed it.
  run("add_trusted_root");

  const auto text = user.root / "notes.txt";
  write_text(text, "not a certificate");
  dialogs.answer = text.string();
  EXPECT_EQ(run("add_trusted_root").error, "文件中没有 PEM 或 DER 格式的证书：" + text.string());
  dialogs.answer = std::nullopt;
  const auto cancelled = run("add_trusted_root");
  EXPECT_EQ(cancelled.kind, CommandOutcome::Kind::Value);
  EXPECT_EQ(cancelled.value, nullptr);
  // None of these names a stored root: a path that climbs out of the folder, an empty id and an id
  // with no file. Each must give an error and leave the disk alone.
  for (const char* id : {"../window.json", "", "00"}) EXPECT_EQ(run("remove_trusted_root", {{"id", id}}).kind, CommandOutcome::Kind::Error) << id;
  EXPECT_EQ(run("trusted_roots").value.size(), 1u);
}

}  // namespace
}  // namespace lumvo
