// System failures are named in Chinese: no errno value or certificate error reaches the user
// as the system's English text.
#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>

#include <cerrno>
#include <regex>

#include "system_messages.h"

namespace lumvo {
namespace {

bool has_latin_word(const std::string& text) { return std::regex_search(text, std::regex("[A-Za-z]{2,}")); }

TEST(SystemMessages, EveryErrnoAndCertificateErrorIsSaidInChinese) {
  for (int err = 1; err < 134; ++err) EXPECT_FALSE(has_latin_word(describe_errno(err))) << err << " " << describe_errno(err);
  for (int err = 0; err < 100; ++err)
    EXPECT_FALSE(has_latin_word(describe_certificate_error(err))) << err << " " << describe_certificate_error(err);
  EXPECT_EQ(describe_errno(ENOENT), "文件不存在");
  EXPECT_EQ(describe_errno(ENOSPC), "磁盘空间不足");
  EXPECT_EQ(describe_errno(EACCES), "没有权限");
  EXPECT_EQ(describe_certificate_error(X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY), "证书链不完整：找不到颁发者证书");
  EXPECT_EQ(describe_errno(4095), "系统错误 4095");
}

}  // namespace
}  // namespace lumvo
