// Signature reports as JSON (see report_json.h).
#include "report_json.h"

#include "times.h"

namespace lumvo::signatures {

using nlohmann::json;

namespace {

// Builds the JSON form of a finished document report. The entry point walks the signatures and
// hands each to a helper, which nests the seal, certificates, stamps and checks as objects of
// their own. Enum values become fixed strings that readers of the JSON depend on, and a value
// outside the named cases falls back to the "not checked" or "unverifiable" wording, never to a
// pass.
const char* state_name(CheckState s) {
  switch (s) {
    case CheckState::Passed: return "passed";
    case CheckState::Failed: return "failed";
    case CheckState::NotApplicable: return "notApplicable";
    case CheckState::NotChecked: break;
  }
  return "notChecked";
}

const char* verdict_name(Verdict v) {
  switch (v) {
    case Verdict::Valid: return "valid";
    case Verdict::Modified: return "modified";
    case Verdict::Invalid: return "invalid";
    case Verdict::Incomplete: return "incomplete";
    case Verdict::Unverifiable: break;
  }
  return "unverifiable";
}

// An absent certificate becomes JSON null rather than an empty object, so a reader can tell "none"
// from "fields are blank".
json certificate(const std::optional<CertificateInfo>& c) {
  if (!c) return nullptr;
  return {{"subject", c->subject},
          {"issuer", c->issuer},
          {"serial", c->serial},
          {"notBefore", ses::format_time(c->not_before)},
          {"notAfter", ses::format_time(c->not_after)}};
}

json seal(const std::optional<SealSummary>& s) {
  if (!s) return nullptr;
  return {{"name", s->name},       {"id", s->id},          {"type", s->type},
          {"vendor", s->vendor},   {"validFrom", s->valid_from}, {"validTo", s->valid_to},
          {"pictureType", s->picture_type}, {"maker", certificate(s->maker)}};
}

json signature(const SignatureReport& s) {
  // Starting from an explicit array keeps an empty list as [] in the output; a default json value
  // would print as null.
  json stamps = json::array();
  for (const auto& p : s.stamps) stamps.push_back({{"pageRef", p.page_ref}, {"page", p.page_number}, {"boundary", p.boundary}});
  json checks = json::array();
  // The position in the checks array is the CheckIndex, and the key and name tables are read at
  // the same position, so all three must keep one order.
  for (int i = 0; i < kCheckCount; ++i)
    checks.push_back({{"key", kCheckKeys[i]}, {"name", kCheckNames[i]}, {"state", state_name(s.checks[i].state)},
                      {"detail", s.checks[i].detail}});
  return {{"id", s.id},
          {"kind", s.type},
          {"file", "/" + s.description},
          {"provider", s.provider},
          {"method", s.method},
          {"sesVersion", s.ses_version},
          {"declaredTime", s.declared_time},
          {"signingTime", s.signing_time},
          {"seal", seal(s.seal)},
          {"signer", certificate(s.signer)},
          {"stamps", stamps},
          {"checks", checks},
          {"warnings", s.warnings},
          {"verdict", verdict_name(s.verdict)},
          {"verdictText", s.verdict_text}};
}

}  // namespace

// Needs a report whose verdicts are already decided, since the verdict and its text are copied as
// they stand. Package names get a leading "/" here.
json to_json(const DocumentReport& report) {
  json list = json::array();
  for (const auto& s : report.signatures) list.push_back(signature(s));
  json uncovered = json::array();
  for (const auto& u : report.uncovered) uncovered.push_back({{"file", "/" + u.file}, {"affects", u.affects}});
  json out = {{"path", report.path},         {"rootsSet", report.roots_set}, {"signatures", list},
              {"uncovered", uncovered},      {"sealPictures", report.seal_pictures},
              {"allValid", all_valid(report)}};
  // The error key is present in both cases, null when there is no error, so a reader need not test
  // for the key.
  out["error"] = report.error.empty() ? json(nullptr) : json(report.error);
  return out;
}

}  // namespace lumvo::signatures
