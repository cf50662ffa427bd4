// What a certificate says (subject, issuer, validity) and whether it chains to trusted roots.
#pragma once
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumvo::signatures {

struct CertificateInfo {
  std::string subject;  // one line, "CN=…, O=…, C=…"
  std::string issuer;
  std::string serial;   // hexadecimal
  std::time_t not_before = 0, not_after = 0;
};

std::optional<CertificateInfo> certificate_info(std::string_view der);

// Whether two DER encodings are the same certificate (byte for byte, or as OpenSSL compares
// certificates once parsed).
bool same_certificate(std::string_view a, std::string_view b);

struct ChainCheck {
  bool ok = false;
  std::string reason;  // why not
};

// Builds and checks the path from `cert` to one of `roots` (DER certificates), with
// `intermediates` as candidates for the middle, at the time `at`.
ChainCheck check_chain(std::string_view cert, const std::vector<std::string>& roots,
                       const std::vector<std::string_view>& intermediates, std::time_t at);

// The DER certificates in a PEM or DER file's bytes; empty when it holds none.
std::vector<std::string> certificates_in(std::string_view file_bytes);

}  // namespace lumvo::signatures
