// Digests (see digests.h).
#include "digests.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace lumvo::signatures {

namespace {

// Translates a declared digest method into an OpenSSL name and computes digests by that name.
// Methods are first reduced to upper case without hyphens, underscores or white space, so
// "sha-256" matches as "SHA256"; dots stay, which lets object identifiers go through the same
// comparison.
std::string canonical(std::string_view method) {
  std::string out;
  for (const char c : method)
    if (c != '-' && c != '_' && !std::isspace(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<std::string> digest_name(std::string_view method) {
  const std::string m = canonical(method);
  // The arcs below SM3's (…401.1, …401.2) name other uses of it, not the plain digest.
  if (m == "SM3" || m == "1.2.156.10197.1.401") return "SM3";
  if (m == "SHA256" || m == "2.16.840.1.101.3.4.2.1") return "SHA256";
  if (m == "SHA1" || m == "1.3.14.3.2.26") return "SHA1";
  if (m == "MD5" || m == "1.2.840.113549.2.5") return "MD5";
  return std::nullopt;
}

std::optional<std::string> digest(const std::string& name, std::string_view bytes) {
  // The fetched handle is owned and must be freed; it is null when no loaded provider offers the
  // algorithm.
  const std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> md(EVP_MD_fetch(nullptr, name.c_str(), nullptr), EVP_MD_free);
  if (!md) return std::nullopt;
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), out, &size, md.get(), nullptr) != 1) return std::nullopt;
  // Raw bytes, not hexadecimal; the explicit size is needed because a digest may contain zero
  // bytes.
  return std::string(reinterpret_cast<const char*>(out), size);
}

}  // namespace lumvo::signatures
