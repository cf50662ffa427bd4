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
enum CheckIndex { kFiles, kSignedHash, kValue, kSealSignature, kValidity, kChain, kCheckCount };
inline constexpr std::array<const char*, kCheckCount> kCheckNames = {
    "文件摘要", "签名描述文件杂凑", "签名值", "印章签名", "证书有效期", "证书链"};
inline constexpr std::array<const char*, kCheckCount> kCheckKeys = {
    "files", "signedHash", "value", "sealSignature", "validity", "chain"};

enum class Verdict { Valid, Modified, Invalid, Unverifiable };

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
  Verdict verdict = Verdict::Unverifiable;
  std::string verdict_text;
};

struct DocumentReport {
  std::string path;
  std::string error;  // set when the file could not be read
  std::vector<SignatureReport> signatures;
  bool roots_set = false;
};

inline constexpr const char* kChainNotChecked = "未验证证书链（未设置受信任的根证书）";

// "签名有效", "文档已被修改", "签名无效" or "无法验证：{原因}" from the checks.
void decide_verdict(SignatureReport& report);

bool all_valid(const DocumentReport& report);

}  // namespace lumvo::signatures
