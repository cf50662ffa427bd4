#!/usr/bin/env bash
# Opens the viewer on the sample document. Without a display it runs under a virtual one,
# saves a screenshot of the window once the page is up, prints where, and exits.
set -euo pipefail
cd "$(dirname "$0")/.."
sample=build/sample/lumvo-sample.ofd
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/lumvo "$sample"
fi
exec node scripts/run-headless.mjs "$sample" build/screenshot.png
