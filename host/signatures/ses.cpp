// Reading SES seals and signatures (see ses.h).
#include "ses.h"

#include "der.h"
#include "times.h"

namespace lumvo::ses {

namespace {

using der::Element;
using Elements = std::vector<Element>;

// Reads seals and signatures from DER into plain structures, for both the version 1 and version 4
// layouts. The small readers below turn one element into a value and throw this type with a reason
// when the element has the wrong shape. The composite readers call them without testing results,
// and the two public functions catch the exception and return its text, so it does not leave them.
// The layout is chosen by counting members, and the outcome decides which bytes count as signed.
// Most fields are views into the input, which must stay alive while they are used.
struct Failure {
  std::string reason;
};

// The minimum count is what lets callers index the result directly; extra members are accepted and
// left unread. Raise the number whenever a caller reads a further index.
Elements parts(const Element& e, std::size_t at_least, const char* what) {
  auto kids = der::children(e);
  if (!kids || kids->size() < at_least) throw Failure{std::string(what) + "结构不完整"};
  return *kids;
}

// Bytes after the first element are not refused here; callers that care compare sizes themselves.
Elements parts_of(std::string_view bytes, std::size_t at_least, const char* what) {
  auto e = der::read_element(bytes);
  if (!e || e->tag != der::tag::Sequence) throw Failure{std::string(what) + "不是有效的 DER 结构"};
  return parts(*e, at_least, what);
}

long long integer(const Element& e, const char* what) {
  auto v = der::small_integer(e);
  if (!v) throw Failure{std::string(what) + "应为整数"};
  return *v;
}

std::string oid(const Element& e, const char* what) {
  auto v = der::oid_text(e);
  if (!v) throw Failure{std::string(what) + "应为算法标识"};
  return *v;
}

std::string_view octets(const Element& e, const char* what) {
  if (e.tag != der::tag::OctetString) throw Failure{std::string(what) + "应为字节串"};
  return e.content;
}

std::string_view bits(const Element& e, const char* what) {
  auto v = der::bit_string_bytes(e);
  if (!v) throw Failure{std::string(what) + "应为位串"};
  return *v;
}

// A time element: UTCTime, GeneralizedTime, or text in a BIT STRING or a string type.
std::string time_of(const Element& e) {
  if (e.tag == der::tag::BitString) {
    auto b = der::bit_string_bytes(e);
    std::string_view inner = b ? *b : std::string_view{};
    // The bits may hold a complete DER time or bare text. The inner element is unwrapped only when
    // it fills the bits exactly, so text whose first bytes happen to parse as a shorter element is
    // still read as text.
    if (auto wrapped = der::read_element(inner); wrapped && wrapped->whole.size() == inner.size()) inner = wrapped->content;
    return readable_time(inner);
  }
  return readable_time(der::text(e));
}

// The certificates a seal is bound to: DER certificates in octet strings, or, in the
// digest-list form, { type, value } pairs.
void read_cert_list(const Element& e, SealInfo& info) {
  // A lone octet string is taken as a list of one certificate.
  if (e.tag == der::tag::OctetString) {
    info.cert_list.push_back(e.content);
    return;
  }
  const auto kids = der::children(e);
  if (!kids) return;
  // Members of neither form are skipped without an error, so both lists can end up empty; the
  // binding check then finds no match.
  for (const auto& k : *kids) {
    if (k.tag == der::tag::OctetString) {
      info.cert_list.push_back(k.content);
    } else if (auto pair = der::children(k); pair && pair->size() == 2 && (*pair)[1].tag == der::tag::OctetString) {
      info.cert_digests.push_back({der::text((*pair)[0]), (*pair)[1].content});
    }
  }
}

// SES_ESPropertyInfo: version 4 has certListType before the list.
void read_property(const Element& e, SealInfo& info, bool v4) {
  const auto p = parts(e, v4 ? 7 : 6, "印章属性");
  info.type = integer(p[0], "印章类型");
  info.name = der::text(p[1]);
  // Version 4 holds type, name, list type, list and three times, at 0 to 6. Version 1 lacks the
  // list type, so its list is at 2 and the times at 3 to 5, which explains the minimum of 7 or 6.
  const std::size_t list = v4 ? 3 : 2;
  read_cert_list(p[list], info);
  info.created = time_of(p[list + 1]);
  info.valid_from = time_of(p[list + 2]);
  info.valid_to = time_of(p[list + 3]);
}

SealInfo read_seal_info(const Element& e, bool v4) {
  const auto p = parts(e, 4, "印章信息");
  SealInfo info;
  // Member 0 of the header is counted but not read; version and vendor follow it.
  const auto header = parts(p[0], 3, "印章头");
  info.header_version = integer(header[1], "印章版本");
  info.vendor = der::text(header[2]);
  info.id = der::text(p[1]);
  read_property(p[2], info, v4);
  const auto picture = parts(p[3], 4, "印章图像");
  info.picture_type = der::text(picture[0]);
  info.picture = octets(picture[1], "印章图像数据");
  info.width_mm = integer(picture[2], "印章宽度");
  info.height_mm = integer(picture[3], "印章高度");
  return info;
}

// Version 4: { eSealInfo, cert, signAlgID, signedValue }, the maker signing eSealInfo.
// Version 1: { eSealInfo, signInfo { cert, signatureAlgorithm, signData } }, the maker
// signing the SEQUENCE of eSealInfo, cert and signatureAlgorithm.
Seal read_seal_element(const Element& e) {
  const auto p = parts(e, 2, "电子印章");
  Seal seal;
  seal.whole = e.whole;
  // The member count tells the layouts apart: four or more is version 4, two or three is read as
  // version 1. The flag passed on must agree, because it moves the indexes inside the property
  // block.
  if (p.size() >= 4) {
    seal.info = read_seal_info(p[0], true);
    seal.maker_cert = octets(p[1], "制章者证书");
    seal.maker_algorithm = oid(p[2], "制章签名算法");
    seal.maker_signature = bits(p[3], "制章签名");
    // Copied into a string because the version 1 branch has to build its bytes, and both share the
    // field.
    seal.signed_part = std::string(p[0].whole);
    return seal;
  }
  seal.info = read_seal_info(p[0], false);
  const auto sign_info = parts(p[1], 3, "制章签名信息");
  seal.maker_cert = octets(sign_info[0], "制章者证书");
  seal.maker_algorithm = oid(sign_info[1], "制章签名算法");
  seal.maker_signature = bits(sign_info[2], "制章签名");
  // These three elements are not adjacent under one header in the file, so the signed SEQUENCE is
  // put together again from their full encodings, headers included. Using the contents alone would
  // change the bytes and break the maker's signature.
  seal.signed_part =
      der::encode(der::tag::Sequence, std::string(p[0].whole) + std::string(sign_info[0].whole) + std::string(sign_info[1].whole));
  return seal;
}

// Version 4: { toSign { version, eseal, timeInfo, dataHash, propertyInfo, extDatas? }, cert,
//              signatureAlgID, signature, timeStamp? }.
// Version 1: { toSign { version, eseal, timeInfo, dataHash, propertyInfo, cert, signatureAlgorithm,
//              extDatas? }, signature }.
Signature read_signature_parts(std::string_view bytes) {
  const auto top = parts_of(bytes, 2, "签名值");
  const auto tbs = parts(top[0], 5, "待签名数据");
  Signature s;
  s.version = static_cast<int>(integer(tbs[0], "签名版本"));
  s.seal = read_seal_element(tbs[1]);
  s.time = time_of(tbs[2]);
  s.data_hash = bits(tbs[3], "原文杂凑值");
  s.property_info = der::text(tbs[4]);
  // The full encoding, tag and length included, is what the signer signed.
  s.signed_part = top[0].whole;
  // The dereference is sound because parts_of has already read an element from the same bytes.
  s.trailing_bytes = der::read_element(bytes)->whole.size() != bytes.size();
  // As with the seal, the number of members decides, not the version field, which is only
  // recorded. In version 1 the certificate and algorithm sit inside the signed part, at 5 and 6,
  // hence the need for seven members.
  if (top.size() >= 4) {
    s.signer_cert = octets(top[1], "签章者证书");
    s.algorithm = oid(top[2], "签名算法");
    s.value = bits(top[3], "签名值");
  } else {
    if (tbs.size() < 7) throw Failure{"待签名数据结构不完整"};
    s.signer_cert = octets(tbs[5], "签章者证书");
    s.algorithm = oid(tbs[6], "签名算法");
    s.value = bits(top[1], "签名值");
  }
  return s;
}

}  // namespace

SealResult read_seal(std::string_view bytes) {
  try {
    auto e = der::read_element(bytes);
    if (!e || e->tag != der::tag::Sequence) return {std::nullopt, "电子印章不是有效的 DER 结构"};
    // Trailing bytes are reported beside a readable seal rather than refused, leaving the decision
    // to the caller.
    return {read_seal_element(*e), {}, e->whole.size() != bytes.size()};
  } catch (const Failure& f) {
    return {std::nullopt, f.reason};
  }
}

SignatureResult read_signature(std::string_view bytes) {
  try {
    return {read_signature_parts(bytes), {}};
  } catch (const Failure& f) {
    return {std::nullopt, f.reason};
  }
}

}  // namespace lumvo::ses
