// Signature reports as text (see report_text.h).
#include "report_text.h"

#include "times.h"

namespace lumvo::signatures {

namespace {

// Writes a document report as plain text to a stream. A report with an error or without signatures
// ends early with a short message; otherwise a summary table comes first, then a block for each
// signature, then the files left uncovered. The helpers share no state beyond the stream, so the
// order of the calls is the order of the output.
const char* mark(CheckState s) {
  switch (s) {
    case CheckState::Passed: return "通过";
    case CheckState::Failed: return "失败";
    case CheckState::NotApplicable: return "不适用";
    case CheckState::NotChecked: break;
  }
  return "未检查";
}

// Drops the whole line when the value is empty, so callers can pass optional fields without
// testing them.
void row(std::ostream& out, const std::string& label, const std::string& value) {
  if (!value.empty()) out << "  " << label << "：" << value << "\n";
}

std::string places(const SignatureReport& s) {
  std::string out;
  for (const auto& p : s.stamps) {
    if (!out.empty()) out += "；";
    // Page number 0 means the page was not resolved to a number, so its ID is shown instead. A
    // stamp on page 3 reads "第 3 页 [boundary]".
    out += (p.page_number ? "第 " + std::to_string(p.page_number) + " 页" : "页面 ID " + p.page_ref) + " [" + p.boundary + "]";
  }
  return out;
}

// One line per signature: ID, kind, seal, verdict.
void print_summary(const DocumentReport& report, std::ostream& out) {
  out << "  编号 | 类型 | 印章 | 结论\n";
  for (const auto& s : report.signatures)
    out << "  " << s.id << " | " << (s.type == "Sign" ? "签名" : "签章") << " | " << (s.seal ? s.seal->name : "-") << " | "
        << s.verdict_text << "\n";
  out << "\n";
}

void print_signature(const SignatureReport& s, std::ostream& out) {
  out << "签名 " << s.id << "（" << (s.type == "Sign" ? "签名" : "签章") << "）：" << s.verdict_text << "\n";
  if (s.seal) {
    row(out, "印章名称", s.seal->name);
    row(out, "印章编号", s.seal->id);
    row(out, "印章有效期", s.seal->valid_from + " 至 " + s.seal->valid_to);
  }
  if (s.signer) {
    row(out, "签章者", s.signer->subject);
    row(out, "颁发者", s.signer->issuer);
    row(out, "证书有效期", ses::format_time(s.signer->not_before) + " 至 " + ses::format_time(s.signer->not_after));
  }
  // " UTC" belongs only to the time from the signed data. The declared time is shown as written,
  // since it is not in UTC.
  row(out, "签名时间", s.signing_time.empty() ? s.declared_time : s.signing_time + " UTC");
  row(out, "位置", places(s));
  // Rows follow CheckIndex order, which also selects the name, and checks that did not run are
  // listed too.
  for (int i = 0; i < kCheckCount; ++i)
    out << "  [" << mark(s.checks[i].state) << "] " << kCheckNames[i]
        << (s.checks[i].detail.empty() ? "" : "：" + s.checks[i].detail) << "\n";
  for (const auto& w : s.warnings) out << "  注意：" << w << "\n";
}

void print_uncovered(const DocumentReport& report, std::ostream& out) {
  if (report.uncovered.empty()) return;
  out << "没有任何有效签名覆盖的文件：\n";
  for (const auto& u : report.uncovered) out << "  /" << u.file << "（" << u.affects << "）\n";
}

}  // namespace

void print_report(const DocumentReport& report, std::ostream& out) {
  out << "== " << report.path << "\n";
  if (!report.error.empty()) {
    out << "  " << report.error << "\n";
    return;
  }
  // The picture note is given only to documents with no signature at all; the uncovered files are
  // not listed for them either.
  if (report.signatures.empty()) {
    out << "  文档没有签名\n";
    if (report.seal_pictures > 0) out << "  " << kSealPictureNote << "\n";
    return;
  }
  print_summary(report, out);
  for (const auto& s : report.signatures) print_signature(s, out);
  print_uncovered(report, out);
}

}  // namespace lumvo::signatures
