// One verdict per signature from its checks (see report.h).
#include "report.h"

namespace lumvo::signatures {

namespace {

const Check* first_with(const SignatureReport& r, CheckState state, std::initializer_list<CheckIndex> which) {
  for (const auto i : which)
    if (r.checks[i].state == state) return &r.checks[i];
  return nullptr;
}

}  // namespace

void decide_verdict(SignatureReport& r) {
  if (first_with(r, CheckState::Failed, {kFiles, kSignedHash})) {
    r.verdict = Verdict::Modified;
    r.verdict_text = "文档已被修改";
    return;
  }
  if (first_with(r, CheckState::Failed, {kValue, kSealSignature})) {
    r.verdict = Verdict::Invalid;
    r.verdict_text = "签名无效";
    return;
  }
  // Everything else that did not pass keeps the verdict from being green, the chain included
  // once trusted roots are set (without roots it stays "not checked" and says so).
  for (int i = 0; i < kCheckCount; ++i) {
    const Check& c = r.checks[i];
    const bool optional_chain = i == kChain && c.state == CheckState::NotChecked && c.detail == kChainNotChecked;
    const bool holds = c.state == CheckState::Passed || c.state == CheckState::NotApplicable;
    if (!holds && !optional_chain) {
      r.verdict = Verdict::Unverifiable;
      r.verdict_text = "无法验证：" + (c.detail.empty() ? std::string(kCheckNames[i]) + "未检查" : c.detail);
      return;
    }
  }
  r.verdict = Verdict::Valid;
  r.verdict_text = "签名有效";
}

bool all_valid(const DocumentReport& report) {
  if (!report.error.empty()) return false;
  for (const auto& s : report.signatures)
    if (s.verdict != Verdict::Valid) return false;
  return true;
}

}  // namespace lumvo::signatures
