// The scripts the host injects into the page, compiled in from bridge.js and
// startup_trace.js beside this file; each carries the bridge key as kBridgeKeyMark, which
// the host replaces before injecting.
#pragma once

namespace lumvo {

extern const char* const kBridgeScript;
extern const char* const kTraceScript;
inline constexpr const char* kBridgeKeyMark = "@BRIDGE_KEY@";

}  // namespace lumvo
