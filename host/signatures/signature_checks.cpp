// The checks of one signature (see signature_checks.h).
#include "signature_checks.h"

#include <algorithm>

#include "digests.h"
#include "pkcs7.h"
#include "ses.h"
#include "signed_data.h"
#include "times.h"

namespace lumvo::signatures {

namespace {

using ses::format_time;

// Runs the checks of one signature and fills a SignatureReport. The entry point first compares the
// digests of the referenced files, then reads the signature value, tries it as an electronic seal
// signature and after that as a plain one, and lets the matching function fill the remaining
// checks. Each check returns a state with a detail text, where "not checked" means that no
// judgement was possible, as opposed to a failure. Signer and seal details are put in the report
// before the validity check, which reads them from there, and the verdict is decided last from the
// finished checks.
Check passed(std::string detail = {}) { return {CheckState::Passed, std::move(detail)}; }
Check failed(std::string detail) { return {CheckState::Failed, std::move(detail)}; }
Check not_checked(std::string detail) { return {CheckState::NotChecked, std::move(detail)}; }

bool listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A signature list (Signatures.xml) that a signature covers changes when another signature
// is added; with more than one signature in the document that change is expected.
bool expected_change(const std::string& file, const SignatureListing& listing) {
  // With a single signature nothing can have been appended, so a changed list is then treated like
  // a change to another file.
  return listing.entries.size() > 1 && listed(listing.list_files, file);
}

bool weak(const std::string& digest_name) { return digest_name == "MD5" || digest_name == "SHA1"; }

std::string weak_warning(const std::string& digest_name) { return "摘要算法强度不足（" + digest_name + "）"; }

// The digests of the files the signature references; files outside them are judged over the
// whole document, once every signature is checked.
Check check_files(const Package& package, const SignatureEntry& entry, const SignatureListing& listing,
                  SignatureReport& report) {
  // An entry that names no digest method is checked with SM3.
  const std::string method = entry.check_method.empty() ? "SM3" : entry.check_method;
  const auto name = digest_name(method);
  if (!name) {
    // Kept apart from the detail text so that the method can be reported by itself.
    report.unsupported_digest = method;
    return not_checked("不支持的摘要算法 " + method);
  }
  if (entry.references.empty()) return not_checked("签名没有覆盖任何文件");
  // A weak digest adds a warning and leaves the result of the check alone.
  if (weak(*name)) report.warnings.push_back(weak_warning(*name));
  std::string note;
  // Stops at the first reference that settles the result, so the detail names one file and later
  // ones are not digested.
  for (const auto& ref : entry.references) {
    const FileDigest d = package.digest(ref.file, *name);
    switch (d.status) {
      case FileDigest::Status::Missing: return failed("签名的文件已被删除：/" + ref.file);
      case FileDigest::Status::Broken: return failed("签名的文件已损坏：/" + ref.file);
      // Going over the limit says nothing about whether the file changed, so this is not counted
      // as a failure.
      case FileDigest::Status::TooLarge: return not_checked("签名的文件超过检查上限：/" + ref.file);
      case FileDigest::Status::Ok: break;
    }
    if (d.value != ref.check_value) {
      // A mismatch is forgiven only for a signature list in a document with several signatures;
      // the note then tells the reader why the check still passes.
      if (!expected_change(ref.file, listing)) return failed("文件摘要不符：/" + ref.file);
      note = "；签名列表 /" + ref.file + " 因追加其他签名而变化";
    }
  }
  return passed(std::to_string(entry.references.size()) + " 个文件的摘要一致" + note);
}

// SES signatures hash the description with the digest of their signature algorithm.
std::string digest_of_algorithm(const std::string& oid) {
  if (oid == "1.2.840.113549.1.1.11" || oid == "1.2.840.10045.4.3.2") return "SHA256";
  if (oid == "1.2.840.113549.1.1.5" || oid == "1.2.840.10045.4.1") return "SHA1";
  // SM3 is the answer for the SM2 signature OID and for OIDs not listed above.
  return "SM3";
}

// Hashes the description file as stored in the package and compares raw digest bytes with the hash
// inside the signed data. This ties the description, and through it the file digests it lists, to
// the signature value.
Check check_signed_hash(const Package& package, const SignatureEntry& entry, const ses::Signature& sig) {
  const auto description = package.read(entry.description);
  if (!description) return failed("签名描述文件已被删除：/" + entry.description);
  if (digest(digest_of_algorithm(sig.algorithm), *description) != sig.data_hash)
    return failed("签名描述文件 Signature.xml 的杂凑值与签名数据不符");
  return passed("签名描述文件的杂凑值一致");
}

// Unsupported leaves the switch and becomes "not checked", so an algorithm that cannot be
// evaluated is not reported as a bad signature.
Check from_value_check(const ValueCheck& v, const char* what) {
  switch (v.result) {
    case ValueCheck::Result::Valid: return passed(std::string(what) + "验证通过");
    case ValueCheck::Result::Invalid: return failed(std::string(what) + "验证失败：" + v.reason);
    case ValueCheck::Result::Unsupported: break;
  }
  return not_checked(std::string(what) + "无法验证：" + v.reason);
}

// Both ends count as inside: a signature made in the very second of expiry is still in time.
bool within(std::time_t t, std::time_t from, std::time_t to) { return from <= t && t <= to; }

// Tests the signing time against the signer's certificate, the seal's making time against its
// maker's certificate, and the signing time against the seal's own period. The first breach is the
// one reported.
Check check_validity(const SignatureReport& report, std::optional<std::time_t> at) {
  if (!at) return not_checked("签名时间无法识别");
  if (!report.signer) return not_checked("签章者证书无法解析");
  if (!within(*at, report.signer->not_before, report.signer->not_after))
    return failed("签名时间 " + format_time(*at) + " 不在签章者证书有效期内（" + format_time(report.signer->not_before) +
                  " 至 " + format_time(report.signer->not_after) + "）");
  if (report.seal && report.seal->maker) {
    // The maker signed the seal when it was made; its certificate had to be valid then.
    const std::time_t made = ses::parse_time(report.seal->created).value_or(*at);
    if (!within(made, report.seal->maker->not_before, report.seal->maker->not_after))
      return failed("制章时间 " + format_time(made) + " 不在制章者证书有效期内（" + format_time(report.seal->maker->not_before) +
                    " 至 " + format_time(report.seal->maker->not_after) + "）");
  }
  if (report.seal) {
    const auto from = ses::parse_time(report.seal->valid_from);
    const auto to = ses::parse_time(report.seal->valid_to);
    // The seal's period is compared only when both of its dates can be read.
    if (from && to && !within(*at, *from, *to))
      return failed("签名时间 " + format_time(*at) + " 不在印章有效期内（" + report.seal->valid_from + " 至 " +
                    report.seal->valid_to + "）");
  }
  return passed("签名时间 " + format_time(*at) + " 在证书有效期内");
}

// The signer's chain, and the seal maker's when there is a seal.
Check check_trust(std::string_view signer_cert, std::string_view maker_cert, const std::vector<std::string_view>& candidates,
                  const std::vector<std::string>& roots, std::optional<std::time_t> at) {
  // Without configured roots there is nothing to trace a chain to, so the check stays open instead
  // of failing.
  if (roots.empty()) return not_checked(kChainNotChecked);
  if (!at) return not_checked("签名时间无法识别，无法验证证书链");
  const ChainCheck signer = check_chain(signer_cert, roots, candidates, *at);
  if (!signer.ok) return failed("签章者证书链验证失败：" + signer.reason);
  // An empty maker certificate is how a plain signature says it has no seal; only the signer's
  // chain counts then.
  if (maker_cert.empty()) return passed("证书链可追溯到受信任的根证书");
  // Both chains are judged at the same moment, the signing time, not at the time of the check.
  const ChainCheck maker = check_chain(maker_cert, roots, candidates, *at);
  if (!maker.ok) return failed("制章者证书链验证失败：" + maker.reason);
  return passed("证书链可追溯到受信任的根证书");
}

// The signer must hold one of the certificates the seal was made for.
Check check_binding(const ses::Signature& sig) {
  const auto& info = sig.seal.info;
  // Full certificates are tried first, then digests. A seal that lists neither fails, because
  // nothing ties the signer to it.
  for (const auto cert : info.cert_list)
    if (same_certificate(cert, sig.signer_cert)) return passed("签章者证书在印章的证书列表中");
  for (const auto& d : info.cert_digests) {
    const auto name = digest_name(d.algorithm);
    // Each digest entry names its own algorithm; an entry with an unknown one is skipped and the
    // next is tried.
    if (name && digest(*name, sig.signer_cert) == d.value) return passed("签章者证书的摘要在印章的证书列表中");
  }
  return failed("签名者证书不属于该印章");
}

// A seal file beside the signature must be the seal the signature carries.
Check check_seal_file(const Package& package, const SignatureEntry& entry, const ses::Signature& sig) {
  const auto bytes = package.read(entry.seal_file, limits::kSignatureValueBytes);
  // A missing or unreadable file gives an empty result, which the next test turns into a failure
  // together with trailing bytes and differing content.
  const auto seal = bytes ? ses::read_seal(*bytes) : ses::SealResult{};
  // The views in the seal point into the local bytes, so the comparison has to happen while they
  // are alive. It covers the complete encodings, not selected fields.
  if (!seal.seal || seal.trailing_bytes || seal.seal->whole != sig.seal.whole)
    return failed("印章文件 /" + entry.seal_file + " 与签名值中的印章不一致");
  return passed("签章者证书在印章的证书列表中，印章文件与签名值中的印章一致");
}

SealSummary summary_of(const ses::Seal& seal) {
  SealSummary s;
  s.name = seal.info.name;
  s.id = seal.info.id;
  s.vendor = seal.info.vendor;
  s.created = seal.info.created;
  s.valid_from = seal.info.valid_from;
  s.valid_to = seal.info.valid_to;
  s.picture_type = seal.info.picture_type;
  s.type = seal.info.type;
  s.maker = certificate_info(seal.maker_cert);
  return s;
}

// The time the signer declared, when the signed data has none: OFD writes it in China's time.
std::optional<std::time_t> declared_time(const std::string& text) {
  const auto t = ses::parse_time(text);
  if (!t) return std::nullopt;
  // China is eight hours ahead of UTC, so 28800 seconds are taken off: a declared 08:00:00 becomes
  // 00:00:00 UTC on the same day.
  return *t - 8 * 3600;
}

void check_ses(const Package& package, const SignatureEntry& entry, const ses::Signature& sig,
               const std::vector<std::string>& roots, SignatureReport& report) {
  report.ses_version = sig.version;
  report.seal = summary_of(sig.seal);
  report.signer = certificate_info(sig.signer_cert);
  auto at = ses::parse_time(sig.time);
  // Set before the fallback below, so the report's signing time comes from the signed data alone;
  // a declared time serves the checks but is not shown as signed.
  if (at) report.signing_time = format_time(*at);
  if (!at) at = declared_time(entry.date_time);
  report.checks[kSignedHash] = check_signed_hash(package, entry, sig);
  report.checks[kValue] = sig.trailing_bytes
                             ? failed("签名值之后还有多余的数据")
                             : from_value_check(check_signed_data(sig.signer_cert, sig.algorithm, sig.signed_part, sig.value), "签名值");
  if (weak(digest_of_algorithm(sig.algorithm))) report.warnings.push_back(weak_warning(digest_of_algorithm(sig.algorithm)));
  report.checks[kSealBinding] = check_binding(sig);
  // The file comparison replaces the result only after the binding has passed, so that a failed
  // binding keeps its own reason.
  if (report.checks[kSealBinding].state == CheckState::Passed && !entry.seal_file.empty())
    report.checks[kSealBinding] = check_seal_file(package, entry, sig);
  report.checks[kSealSignature] = from_value_check(
      check_signed_data(sig.seal.maker_cert, sig.seal.maker_algorithm, sig.seal.signed_part, sig.seal.maker_signature), "印章签名");
  // Reads the signer and the seal from the report, so both must be filled in before this call.
  report.checks[kValidity] = check_validity(report, at);
  // The seal's bound certificates and the maker's are offered to the chain check along with the
  // roots.
  std::vector<std::string_view> candidates = sig.seal.info.cert_list;
  candidates.push_back(sig.seal.maker_cert);
  report.checks[kChain] = check_trust(sig.signer_cert, sig.seal.maker_cert, candidates, roots, at);
}

// What a plain signature signed stands for the description: the digest in its signed
// attributes, the content it carries (the description or its digest), or, with neither, the
// description itself, which only the value's check can confirm.
Check check_signed_content(const Pkcs7Signature& sig, const std::string& description) {
  // The digest attribute takes precedence over carried content, because when attributes are signed
  // the value covers them and not the content directly.
  const auto bound = sig.message_digest ? sig.message_digest : sig.content;
  if (!bound) return not_checked("签名值未通过，无法确认签名描述文件");
  // The carried bytes may be the description itself or its digest, so either match is accepted.
  if (*bound == description || *bound == digest(sig.digest, description)) return passed("签名描述文件的杂凑值一致");
  return failed("签名描述文件 Signature.xml 的杂凑值与签名数据不符");
}

// A plain digital signature (no seal), checked over what it signed.
void check_pkcs7(const Package& package, const SignatureEntry& entry, const Pkcs7Signature& sig,
                 const std::vector<std::string>& roots, SignatureReport& report) {
  report.signer = certificate_info(sig.signer_cert);
  auto at = ses::parse_time(sig.time);
  if (at) report.signing_time = format_time(*at);
  if (!at) at = declared_time(entry.date_time);
  const std::string description = package.read(entry.description).value_or("");
  report.checks[kSignedHash] = check_signed_content(sig, description);
  // Picks the bytes the value was computed over: the attributes re-encoded as a SET if present,
  // else the carried content, else the description file.
  const std::string& signed_part = !sig.signed_attributes.empty() ? sig.signed_attributes : sig.content ? *sig.content : description;
  report.checks[kValue] = from_value_check(check_signed_data(sig.signer_cert, sig.algorithm, signed_part, sig.value), "签名值");
  // With neither attributes nor content, the value was checked over the description itself, so a
  // valid value also proves the description. This has to come after the value check.
  if (report.checks[kSignedHash].state == CheckState::NotChecked && report.checks[kValue].state == CheckState::Passed)
    report.checks[kSignedHash] = passed("签名值直接覆盖签名描述文件");
  report.checks[kSealSignature] = {CheckState::NotApplicable, "数字签名不含印章"};
  report.checks[kSealBinding] = {CheckState::NotApplicable, "数字签名不含印章"};
  report.checks[kValidity] = check_validity(report, at);
  // The empty maker certificate makes the chain check stop after the signer.
  report.checks[kChain] = check_trust(sig.signer_cert, {}, sig.certificates, roots, at);
}

SignatureReport describe(const SignatureEntry& entry) {
  SignatureReport r;
  r.id = entry.id;
  r.type = entry.type;
  r.description = entry.description;
  r.provider = entry.provider;
  r.method = entry.method;
  r.declared_time = entry.date_time;
  r.stamps = entry.stamps;
  return r;
}

// Fills in a reason only where a check is still untouched, so results already written, such as
// that of the file digests, keep their own state and text.
void mark_all_unchecked(SignatureReport& report, const std::string& why) {
  for (auto& c : report.checks)
    if (c.state == CheckState::NotChecked && c.detail.empty()) c.detail = why;
}

}  // namespace

// The roots are the trusted certificates for the chain check and may be empty. Every path out
// decides the verdict first, including the early one for an entry that could not be read from the
// listing.
SignatureReport check_signature(const Package& package, const SignatureEntry& entry, const SignatureListing& listing,
                                const std::vector<std::string>& roots) {
  SignatureReport report = describe(entry);
  if (!entry.error.empty()) {
    mark_all_unchecked(report, entry.error);
    decide_verdict(report);
    return report;
  }
  // Runs before the value is read, so the file results are reported even when the signature value
  // is unusable.
  report.checks[kFiles] = check_files(package, entry, listing, report);
  // The parsed signature holds views into this buffer, which therefore stays in scope until the
  // checks have returned.
  const auto value = package.read(entry.value_file, limits::kSignatureValueBytes);
  if (!value) {
    mark_all_unchecked(report, "签名值文件缺失、损坏或过大：/" + entry.value_file);
  } else if (const auto sig = ses::read_signature(*value); sig.signature) {
    check_ses(package, entry, *sig.signature, roots, report);
  } else if (const auto plain = read_pkcs7(*value); plain.signature) {
    check_pkcs7(package, entry, *plain.signature, roots, report);
  } else {
    // Both readers have refused the value here; the reason shown is the one from the seal
    // signature reader.
    mark_all_unchecked(report, "签名值不是可识别的电子签章或数字签名结构（" + sig.error + "）");
  }
  decide_verdict(report);
  return report;
}

}  // namespace lumvo::signatures
