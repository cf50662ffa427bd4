// What checking an OFD file's signatures found: per signature, what it says (seal, signer,
// time, places) and the result of each check, with one verdict.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "certificates.h"
#include "signature_listing.h"

namespace lumvo::signatures {

enum class CheckState { Passed, Failed, NotChecked, NotApplicable };

struct Check {
  CheckState state = CheckState::NotChecked;
  std::string detail;
};

// The checks, in the order they are reported.
enum CheckIndex { kFiles, kSignedHash, kValue, kSealSignature, kSealBinding, kValidity, kChain, kCheckCount };
inline constexpr std::array<const char*, kCheckCount> kCheckNames = {
    "文件摘要", "签名描述文件杂凑", "签名值", "印章签名", "印章与签章者", "证书有效期", "证书链"};
inline constexpr std::array<const char*, kCheckCount> kCheckKeys = {
    "files", "signedHash", "value", "sealSignature", "sealBinding", "validity", "chain"};

// Incomplete: the signature holds, but the package has files no valid signature covers.
enum class Verdict { Valid, Modified, Invalid, Unverifiable, Incomplete };

struct SealSummary {
  std::string name, id, vendor, created, valid_from, valid_to, picture_type;
  long long type = 0;
  std::optional<CertificateInfo> maker;
};

struct SignatureReport {
  std::string id, type, description, provider, method, declared_time;
  std::vector<StampPlace> stamps;
  int ses_version = 0;
  std::optional<SealSummary> seal;
  std::optional<CertificateInfo> signer;
  std::string signing_time;  // from the signed data, "YYYY-MM-DD HH:MM:SS" UTC
  std::array<Check, kCheckCount> checks;
  std::string unsupported_digest;     // the reference digest method, when it is not one we know
  std::vector<std::string> warnings;  // what holds but deserves a word ("摘要算法强度不足（MD5）")
  Verdict verdict = Verdict::Unverifiable;
  std::string verdict_text;
};

// A file of the package that no valid signature covers, and what it affects.
struct UncoveredFile {
  std::string file;     // package name
  std::string affects;  // "第 1 页的内容", "模板", …
};

struct DocumentReport {
  std::string path;
  std::string error;  // set when the file could not be read or its signatures cannot be checked
  std::vector<SignatureReport> signatures;
  std::vector<UncoveredFile> uncovered;
  int seal_pictures = 0;  // stamps drawn as pictures by annotations
  bool roots_set = false;
};

// A document with no electronic signature that shows seal pictures (as fully digitised
// e-invoices do): the picture proves nothing.
inline constexpr const char* kSealPictureNote =
    "此文件不含电子签章，页面上的印章是图片，无法在此验证真伪；数电票请到税务部门的查验平台核验";

inline constexpr const char* kChainNotChecked = "未验证证书链（未设置受信任的根证书）";

// "签名有效", "文档已被修改", "签名无效：{原因}" or "无法验证：{原因}" from the checks.
void decide_verdict(SignatureReport& report);

// A valid signature in a package that has files no valid signature covers:
// "签名未覆盖全部文件：{files}".
void mark_incomplete(SignatureReport& report, const std::vector<UncoveredFile>& uncovered);

bool all_valid(const DocumentReport& report);

// What `lumvo --verify` exits with for a set of reports: 0 every signature holds, 1 one does
// not, 2 a file cannot be read or checked, 3 a file has no signature (the worst of them).
int exit_status(const std::vector<DocumentReport>& reports);

}  // namespace lumvo::signatures
