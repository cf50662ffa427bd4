// Checking signature values (see signed_data.h).
#include "signed_data.h"

#include <openssl/ec.h>
#include <openssl/ecdsa.h>

#include <map>
#include <optional>

#include "der.h"
#include "openssl_handles.h"

namespace lumvo::signatures {

namespace {

// Checks a signature value over given bytes in stages: the algorithm OID selects a digest and the
// key type it needs, the certificate supplies the public key, EC and SM2 values are brought into
// DER form, and EVP_DigestVerify decides. A stage that fails before that last call gives
// Unsupported with a reason; the call itself gives Valid or Invalid. Both table strings are
// OpenSSL names, handed directly to EVP_DigestVerifyInit_ex and EVP_PKEY_is_a.
struct Algorithm {
  const char* digest;
  const char* key_type;  // the public key the algorithm needs
};

std::optional<Algorithm> algorithm_of(const std::string& oid) {
  static const std::map<std::string, Algorithm> table = {
      {"1.2.156.10197.1.501", {"SM3", "SM2"}},       // SM2 with SM3
      {"1.2.840.113549.1.1.11", {"SHA256", "RSA"}},  // RSA with SHA-256
      {"1.2.840.113549.1.1.5", {"SHA1", "RSA"}},     // RSA with SHA-1
      {"1.2.840.10045.4.3.2", {"SHA256", "EC"}},     // ECDSA with SHA-256
      {"1.2.840.10045.4.1", {"SHA1", "EC"}},         // ECDSA with SHA-1
  };
  const auto it = table.find(oid);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

// Some makers store an SM2 or ECDSA value as the two 32-byte numbers r and s side by side
// instead of their DER SEQUENCE; those are re-encoded.
std::string as_der_ec_signature(std::string_view value) {
  if (value.size() != 64) return std::string(value);
  // Length alone does not settle the form: a DER value with r and s of 29 bytes each is also 2 + 2
  // * (2 + 29) = 64 bytes long. One SEQUENCE spanning the whole value is therefore kept as it is.
  if (auto e = der::read_element(value); e && e->tag == der::tag::Sequence && e->whole.size() == value.size())
    return std::string(value);
  ECDSA_SIG* sig = ECDSA_SIG_new();
  const auto* bytes = reinterpret_cast<const unsigned char*>(value.data());
  // ECDSA_SIG_set0 hands both numbers over to sig, so ECDSA_SIG_free releases them and they must
  // not be freed separately.
  ECDSA_SIG_set0(sig, BN_bin2bn(bytes, 32, nullptr), BN_bin2bn(bytes + 32, 32, nullptr));
  unsigned char* out = nullptr;
  const int n = i2d_ECDSA_SIG(sig, &out);
  std::string encoded = n > 0 ? std::string(reinterpret_cast<char*>(out), n) : std::string(value);
  OPENSSL_free(out);
  ECDSA_SIG_free(sig);
  return encoded;
}

}  // namespace

ValueCheck check_signed_data(std::string_view cert_der, const std::string& algorithm_oid, std::string_view data,
                             std::string_view signature) {
  using R = ValueCheck::Result;
  const auto algorithm = algorithm_of(algorithm_oid);
  if (!algorithm) return {R::Unsupported, "不支持的签名算法 " + algorithm_oid};
  const X509Ptr cert = x509_from_der(cert_der);
  if (!cert) return {R::Unsupported, "证书无法解析"};
  const PkeyPtr key(X509_get_pubkey(cert.get()));
  if (!key) return {R::Unsupported, "证书中没有可用的公钥"};
  if (!EVP_PKEY_is_a(key.get(), algorithm->key_type))
    return {R::Unsupported, std::string("证书的公钥不是签名算法所需的 ") + algorithm->key_type + " 密钥"};

  const bool sm2 = std::string_view(algorithm->key_type) == "SM2";
  const std::string value = std::string_view(algorithm->key_type) == "RSA" ? std::string(signature) : as_der_ec_signature(signature);
  const MdCtxPtr md_ctx(EVP_MD_CTX_new());
  EVP_PKEY_CTX* pkey_ctx = nullptr;
  // The context returned in pkey_ctx belongs to md_ctx and is not freed here.
  if (EVP_DigestVerifyInit_ex(md_ctx.get(), &pkey_ctx, algorithm->digest, nullptr, nullptr, key.get(), nullptr) != 1)
    return {R::Unsupported, "无法用证书公钥建立验证"};
  // SM2 hashes the user ID and public key ahead of the data, so the ID must be set before
  // verification starts.
  if (sm2 && EVP_PKEY_CTX_set1_id(pkey_ctx, kSm2DefaultId.data(), kSm2DefaultId.size()) != 1)
    return {R::Unsupported, "无法设置 SM2 用户标识"};
  const int ok = EVP_DigestVerify(md_ctx.get(), reinterpret_cast<const unsigned char*>(value.data()), value.size(),
                                  reinterpret_cast<const unsigned char*>(data.data()), data.size());
  if (ok == 1) return {R::Valid, {}};
  return {R::Invalid, "签名值与签名数据不符"};
}

}  // namespace lumvo::signatures
