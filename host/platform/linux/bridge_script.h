// The scripts the host injects into the page, compiled in from bridge.js and
// startup_trace.js beside this file; each carries the bridge key as kBridgeKeyMark, which
// the host replaces before injecting. The bridge also carries kStartupDocumentMark, an
// expression the host replaces with the start-up document it offers (or leaves as null).
#pragma once

namespace lumvo {

extern const char* const kBridgeScript;
extern const char* const kTraceScript;
inline constexpr const char* kBridgeKeyMark = "@BRIDGE_KEY@";
inline constexpr const char* kStartupDocumentMark = "null /* @STARTUP_DOCUMENT@ */";

}  // namespace lumvo
