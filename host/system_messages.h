// The system's failures in the interface's language: an errno value or an OpenSSL
// certificate check error as a short Chinese phrase. The system's own (English) text is for
// logs only; a cause without a phrase of its own is named by its number.
#pragma once
#include <string>

namespace lumvo {

std::string describe_errno(int err);

// X509_V_ERR_* values.
std::string describe_certificate_error(int err);

}  // namespace lumvo
