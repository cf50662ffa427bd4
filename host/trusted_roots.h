// The root certificates the user trusts for signature checks: PEM or DER files the user adds
// in the settings, kept as DER files in the host data folder's "trusted-roots" folder.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "signatures/certificates.h"

namespace lumvo {

std::optional<std::filesystem::path> trusted_roots_folder(const Environment& env);

// Every trusted root (DER); files that hold no certificate are skipped.
std::vector<std::string> load_trusted_roots(const Environment& env);

struct TrustedRoot {
  std::string id;  // the certificate's SHA-256 fingerprint in hexadecimal, also its file name
  signatures::CertificateInfo info;
};
std::vector<TrustedRoot> list_trusted_roots(const Environment& env);

struct RootChange {
  bool ok = false;
  std::string message;  // what was added or removed, or why not
};

// Adds the certificates in a PEM or DER file; each is written atomically.
RootChange add_trusted_roots(const Environment& env, const std::filesystem::path& file);
RootChange remove_trusted_root(const Environment& env, const std::string& id);

}  // namespace lumvo
