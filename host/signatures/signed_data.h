// Checking a signature value over signed bytes with a certificate's public key: SM2 with SM3
// (and the default user ID "1234567812345678"), RSA and ECDSA with SHA-1 or SHA-256.
#pragma once
#include <string>
#include <string_view>

namespace lumvo::signatures {

inline constexpr std::string_view kSm2DefaultId = "1234567812345678";

struct ValueCheck {
  enum class Result { Valid, Invalid, Unsupported } result = Result::Unsupported;
  std::string reason;  // why, when not valid
};

ValueCheck check_signed_data(std::string_view cert_der, const std::string& algorithm_oid, std::string_view data,
                             std::string_view signature);

}  // namespace lumvo::signatures
