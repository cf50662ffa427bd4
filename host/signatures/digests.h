// Digests by the names and object identifiers that OFD signatures declare.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace lumvo::signatures {

// The OpenSSL digest name for a declared method ("1.2.156.10197.1.401", "SM3", "SHA-256",
// "2.16.840.1.101.3.4.2.1", "SHA1", "MD5", …); nothing when it is not one we check with.
std::optional<std::string> digest_name(std::string_view method);

// The digest of `bytes`; nothing for an unknown name.
std::optional<std::string> digest(const std::string& name, std::string_view bytes);

}  // namespace lumvo::signatures
