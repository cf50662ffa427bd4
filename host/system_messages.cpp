// Chinese phrases for system failures (see system_messages.h).
#include "system_messages.h"

#include <openssl/x509_vfy.h>

#include <cerrno>
#include <map>

namespace lumvo {

// Maps error numbers to short Chinese phrases, with one function for errno values and one for
// OpenSSL's certificate check results. Each looks its number up in a constant map built on the
// first call and falls back to a text holding the number. The two number ranges overlap, so a
// value must go to the function of its own kind: 2 is ENOENT here but
// X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT there.
std::string describe_errno(int err) {
  // Keys must differ: std::map silently ignores a second row with the same number. On Linux
  // EWOULDBLOCK equals EAGAIN, so it is covered already.
  static const std::map<int, const char*> phrases = {
      {ENOENT, "文件不存在"},           {EACCES, "没有权限"},
      {EPERM, "没有权限"},              {ENOSPC, "磁盘空间不足"},
      {EDQUOT, "磁盘配额已用完"},       {EROFS, "文件系统是只读的"},
      {EISDIR, "这是一个文件夹"},       {ENOTDIR, "路径中有一部分不是文件夹"},
      {ENAMETOOLONG, "文件名过长"},     {ELOOP, "符号链接层数过多"},
      {EMFILE, "打开的文件过多"},       {ENFILE, "系统打开的文件过多"},
      {EIO, "读写设备出错"},            {EEXIST, "文件已存在"},
      {EBUSY, "文件正被占用"},          {ETXTBSY, "文件正被占用"},
      {EFBIG, "文件过大"},              {ENOMEM, "内存不足"},
      {EXDEV, "不能跨文件系统移动"},    {ENODEV, "设备不存在"},
      {ENXIO, "设备不存在"},            {EAGAIN, "资源暂时不可用"},
      {EINVAL, "参数无效"},             {ENOTEMPTY, "文件夹不是空的"},
      {ESTALE, "网络文件已失效"},       {ETIMEDOUT, "操作超时"},
      {EBADF, "文件已关闭"},
  };
  const auto it = phrases.find(err);
  return it != phrases.end() ? it->second : "系统错误 " + std::to_string(err);
}

std::string describe_certificate_error(int err) {
  static const std::map<int, const char*> phrases = {
      {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT, "证书链不完整：找不到颁发者证书"},
      {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, "证书链不完整：找不到颁发者证书"},
      {X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE, "证书链不完整：无法验证证书的签名"},
      {X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, "证书是自签名的，不在受信任的根证书中"},
      {X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN, "证书链中的根证书不受信任"},
      {X509_V_ERR_CERT_SIGNATURE_FAILURE, "证书的签名无效"},
      {X509_V_ERR_CERT_NOT_YET_VALID, "证书尚未生效"},
      {X509_V_ERR_CERT_HAS_EXPIRED, "证书已过期"},
      {X509_V_ERR_CERT_REVOKED, "证书已被吊销"},
      {X509_V_ERR_INVALID_CA, "颁发者证书不能用于颁发证书"},
      {X509_V_ERR_INVALID_PURPOSE, "证书的用途不符"},
      {X509_V_ERR_PATH_LENGTH_EXCEEDED, "证书链过长"},
      {X509_V_ERR_CERT_UNTRUSTED, "证书不受信任"},
      {X509_V_ERR_CERT_REJECTED, "证书被拒绝"},
      {X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY, "无法读取颁发者证书的公钥"},
      {X509_V_ERR_KEYUSAGE_NO_CERTSIGN, "颁发者证书不能用于签发证书"},
      {X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD, "证书的生效时间格式错误"},
      {X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD, "证书的失效时间格式错误"},
  };
  const auto it = phrases.find(err);
  // X509_V_OK (0) has no row and would come out as "证书验证错误 0", so call this for a failed check.
  return it != phrases.end() ? it->second : "证书验证错误 " + std::to_string(err);
}

}  // namespace lumvo
