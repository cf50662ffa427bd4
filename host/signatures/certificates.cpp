// Certificates (see certificates.h).
#include "certificates.h"
#include "system_messages.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509_vfy.h>

#include "openssl_handles.h"
#include "signed_data.h"

namespace lumvo::signatures {

namespace {

// Reads certificates with OpenSSL: what one says, whether two are the same, and whether one chains
// to a given root. Certificates come in and go out as DER bytes, and the OpenSSL objects made on
// the way are released before the call returns, so calls share no state here. certificates_in
// turns a PEM or DER file into the DER strings that the other functions take.
std::string one_line(const X509_NAME* name) {
  BIO* bio = BIO_new(BIO_s_mem());
  // Clearing ESC_MSB keeps non-ASCII text as UTF-8, so a Chinese name stays readable instead of
  // becoming \XX escapes.
  X509_NAME_print_ex(bio, name, 0, (XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) | XN_FLAG_SEP_COMMA_PLUS);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  // `data` points into the BIO's own buffer, so the copy must be made before BIO_free.
  std::string out(data, n > 0 ? n : 0);
  BIO_free(bio);
  return out;
}

std::time_t as_time_t(const ASN1_TIME* t) {
  std::tm tm{};
  if (ASN1_TIME_to_tm(t, &tm) != 1) return 0;
  // The fields are in UTC; mktime would shift them by the local time zone.
  return timegm(&tm);
}

// Certificates signed with SM2 are checked with the default user ID, as they are signed.
X509* with_sm2_id(X509* cert) {
  if (cert && X509_get_signature_nid(cert) == NID_SM2_with_SM3) {
    ASN1_OCTET_STRING* id = ASN1_OCTET_STRING_new();
    ASN1_OCTET_STRING_set(id, reinterpret_cast<const unsigned char*>(kSm2DefaultId.data()), static_cast<int>(kSm2DefaultId.size()));
    // The certificate takes ownership of `id`, so it must not be freed here.
    X509_set0_distinguishing_id(cert, id);
  }
  return cert;
}

std::string to_der(X509* cert) {
  unsigned char* out = nullptr;
  // Given a null pointer, i2d_X509 allocates the buffer itself, hence the OPENSSL_free below.
  const int n = i2d_X509(cert, &out);
  std::string der = n > 0 ? std::string(reinterpret_cast<char*>(out), n) : std::string();
  OPENSSL_free(out);
  return der;
}

}  // namespace

bool same_certificate(std::string_view a, std::string_view b) {
  // Two empty strings have equal bytes but hold no certificate, so they do not match.
  if (a == b) return !a.empty();
  const X509Ptr x = x509_from_der(a);
  const X509Ptr y = x509_from_der(b);
  return x && y && X509_cmp(x.get(), y.get()) == 0;
}

std::optional<CertificateInfo> certificate_info(std::string_view der) {
  const X509Ptr cert = x509_from_der(der);
  if (!cert) return std::nullopt;
  CertificateInfo info;
  info.subject = one_line(X509_get_subject_name(cert.get()));
  info.issuer = one_line(X509_get_issuer_name(cert.get()));
  if (BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert.get()), nullptr)) {
    char* hex = BN_bn2hex(bn);
    info.serial = hex;
    OPENSSL_free(hex);
    BN_free(bn);
  }
  info.not_before = as_time_t(X509_get0_notBefore(cert.get()));
  info.not_after = as_time_t(X509_get0_notAfter(cert.get()));
  return info;
}

ChainCheck check_chain(std::string_view cert, const std::vector<std::string>& roots,
                       const std::vector<std::string_view>& intermediates, std::time_t at) {
  const X509Ptr leaf(with_sm2_id(x509_from_der(cert).release()));
  if (!leaf) return {false, "证书无法解析"};
  const StorePtr store(X509_STORE_new());
  // The store takes its own reference to a root, so the handle can release its own. A root that
  // does not parse is skipped.
  for (const auto& r : roots)
    if (X509Ptr root{with_sm2_id(x509_from_der(r).release())}) X509_STORE_add_cert(store.get(), root.get());
  STACK_OF(X509)* middle = sk_X509_new_null();
  for (const auto& i : intermediates)
    if (X509* c = with_sm2_id(x509_from_der(i).release())) sk_X509_push(middle, c);
  const StoreCtxPtr ctx(X509_STORE_CTX_new());
  // `middle` is passed as untrusted: its certificates can link the leaf to a root but cannot
  // anchor the chain.
  X509_STORE_CTX_init(ctx.get(), store.get(), leaf.get(), middle);
  // Validity periods are judged at `at` instead of now, so a certificate that has since expired
  // can still pass for an earlier time.
  X509_STORE_CTX_set_time(ctx.get(), 0, at);
  const bool ok = X509_verify_cert(ctx.get()) == 1;
  const std::string reason = ok ? "" : describe_certificate_error(X509_STORE_CTX_get_error(ctx.get()));
  sk_X509_pop_free(middle, X509_free);
  return {ok, reason};
}

std::vector<std::string> certificates_in(std::string_view bytes) {
  std::vector<std::string> out;
  if (X509Ptr der = x509_from_der(bytes)) {
    out.push_back(to_der(der.get()));
    return out;
  }
  BIO* bio = BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()));
  // Ends at the first read that gives no certificate, be it the end of the file or a damaged
  // block; those already read are kept.
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    out.push_back(to_der(cert));
    X509_free(cert);
  }
  BIO_free(bio);
  return out;
}

}  // namespace lumvo::signatures
