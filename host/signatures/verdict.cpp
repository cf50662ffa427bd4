// One verdict per signature from its checks (see report.h).
#include "report.h"

#include <algorithm>

namespace lumvo::signatures {

namespace {

const Check* first_with(const SignatureReport& r, CheckState state, std::initializer_list<CheckIndex> which) {
  for (const auto i : which)
    if (r.checks[i].state == state) return &r.checks[i];
  return nullptr;
}

void set(SignatureReport& r, Verdict verdict, std::string text) {
  r.verdict = verdict;
  r.verdict_text = std::move(text);
}

}  // namespace

void decide_verdict(SignatureReport& r) {
  // Without the digest method nothing about the covered files can be said either way.
  if (!r.unsupported_digest.empty()) return set(r, Verdict::Unverifiable, "无法验证：不支持的摘要算法 " + r.unsupported_digest);
  if (first_with(r, CheckState::Failed, {kFiles, kSignedHash})) return set(r, Verdict::Modified, "文档已被修改");
  if (const Check* c = first_with(r, CheckState::Failed, {kValue, kSealSignature, kSealBinding}))
    return set(r, Verdict::Invalid, "签名无效：" + c->detail);
  // Everything else that did not pass keeps the verdict from being green, the chain included
  // once trusted roots are set (without roots it stays "not checked" and says so).
  for (int i = 0; i < kCheckCount; ++i) {
    const Check& c = r.checks[i];
    const bool optional_chain = i == kChain && c.state == CheckState::NotChecked && c.detail == kChainNotChecked;
    const bool holds = c.state == CheckState::Passed || c.state == CheckState::NotApplicable;
    if (!holds && !optional_chain)
      return set(r, Verdict::Unverifiable,
                 "无法验证：" + (c.detail.empty() ? std::string(kCheckNames[i]) + "未检查" : c.detail));
  }
  set(r, Verdict::Valid, "签名有效");
}

void mark_incomplete(SignatureReport& r, const std::vector<UncoveredFile>& uncovered) {
  if (r.verdict != Verdict::Valid || uncovered.empty()) return;
  constexpr std::size_t kNamed = 5;
  std::string files;
  for (std::size_t i = 0; i < std::min(kNamed, uncovered.size()); ++i) files += (i ? "、/" : "/") + uncovered[i].file;
  if (uncovered.size() > kNamed) files += " 等 " + std::to_string(uncovered.size()) + " 个文件";
  set(r, Verdict::Incomplete, "签名未覆盖全部文件：" + files);
}

bool all_valid(const DocumentReport& report) {
  if (!report.error.empty() || report.signatures.empty()) return false;
  for (const auto& s : report.signatures)
    if (s.verdict != Verdict::Valid) return false;
  return true;
}

int exit_status(const std::vector<DocumentReport>& reports) {
  int status = 0;
  for (const auto& r : reports) {
    int mine = 0;
    if (!r.error.empty())
      mine = 2;
    else if (r.signatures.empty())
      mine = 3;
    else if (!all_valid(r))
      mine = 1;
    // The worst outcome wins: unreadable, then a failing signature, then none at all.
    const auto rank = [](int s) { return s == 2 ? 3 : s == 1 ? 2 : s == 3 ? 1 : 0; };
    if (rank(mine) > rank(status)) status = mine;
  }
  return status;
}

}  // namespace lumvo::signatures
