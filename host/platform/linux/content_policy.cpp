// The page's Content-Security-Policy (see content_policy.h).
#include "content_policy.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

namespace lumvo {

namespace {

// Builds the Content-Security-Policy for one response, adding hashes for the inline scripts found
// in an HTML body. content_policy_for starts from the fixed policy, and inline_script_hashes scans
// the body and hands the text between the tags to the SHA-256 helper, whose quoted results go into
// script-src. No state is kept between calls.
std::string sha256_source(const std::string& text) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(text.data()), static_cast<gssize>(text.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  gchar* base64 = g_base64_encode(digest, length);
  std::string source = std::string("'sha256-") + base64 + "'";
  g_free(base64);
  return source;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

std::vector<std::string> inline_script_hashes(const std::string& html) {
  // Lower-casing byte by byte keeps the length, so offsets found in this copy also cut the
  // original html. The hash has to come from the original, because a browser hashes the script's
  // exact text, case and white space included.
  const std::string text = lower(html);
  std::vector<std::string> hashes;
  for (auto open = text.find("<script"); open != std::string::npos; open = text.find("<script", open + 1)) {
    const auto tag_end = text.find('>', open);
    if (tag_end == std::string::npos) break;
    const auto close = text.find("</script", tag_end);
    if (close == std::string::npos) break;
    const std::string tag = text.substr(open, tag_end - open);
    if (tag.find(" src=") == std::string::npos) hashes.push_back(sha256_source(html.substr(tag_end + 1, close - tag_end - 1)));
  }
  return hashes;
}

std::string content_policy_for(const std::string& body, const std::string& content_type) {
  std::string policy = kContentSecurityPolicy;
  if (content_type.rfind("text/html", 0) != 0) return policy;
  std::string sources;
  for (const auto& hash : inline_script_hashes(body)) sources += " " + hash;
  const std::string directive = "script-src lumvo:";
  // Relies on the fixed policy containing this exact text: without it, npos + 17 would wrap round
  // to 16 and the hashes would land inside default-src.
  policy.insert(policy.find(directive) + directive.size(), sources);
  return policy;
}

}  // namespace lumvo
