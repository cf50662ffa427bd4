// The Content-Security-Policy sent with every page file: the page runs only its own files.
// Scripts, style sheets and connections come from the app's scheme alone (no eval); style
// attributes are allowed, as the OFD renderer sizes its drawings with them; images and
// fonts also come from blob: and data: addresses, which the engines make from document
// bytes (OFD images and seals, fonts, PDF.js); workers also from blob: (PDF.js's
// fallback); no frames, plugins or forms. The one inline script an HTML file of ours may carry (the
// first-paint step, which must run before the first frame) is allowed by its hash, so no
// other inline script can run.
#pragma once
#include <string>
#include <vector>

namespace lumvo {

inline constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; script-src lumvo:; style-src lumvo:; style-src-elem lumvo:; "
    "style-src-attr 'unsafe-inline'; img-src lumvo: blob: data:; "
    "font-src lumvo: blob: data:; connect-src lumvo: blob: data:; worker-src lumvo: blob:; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// 'sha256-…' sources for the inline <script> elements (those without src) of an HTML text.
std::vector<std::string> inline_script_hashes(const std::string& html);

// The policy for one response: for HTML, script-src also allows its inline scripts.
std::string content_policy_for(const std::string& body, const std::string& content_type);

}  // namespace lumvo
