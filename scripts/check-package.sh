#!/usr/bin/env bash
# Checks the Debian package that `make package` built: its contents first; then, installed on
# this machine, what a desktop session sees; then removes it and checks that nothing is left
# behind. Usage: scripts/check-package.sh [build folder]. Needs root (it runs dpkg -i and -r);
# on a machine that others share, run it as `scripts/in-overlay.sh scripts/check-package.sh`.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(realpath "${1:-build}")
version=$(sed -n 's/^project(lumvo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
export LUMVO_DEB="$BUILD/lumvo_${version}_amd64.deb"

[ -f "$LUMVO_DEB" ] || { echo "No package at $LUMVO_DEB: run make package" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "check-package.sh installs the package: run it as root" >&2; exit 1; }
if dpkg-query -W -f='${Status}' lumvo 2>/dev/null | grep -q 'ok installed'; then
  echo "lumvo is installed on this machine already and the check would remove it: dpkg -r lumvo first" >&2
  exit 1
fi

run_tests() { node --test --test-concurrency=1 --test-timeout=300000 "$@"; }
# Every file and folder a package could add, under the folders packages install into.
system_listing() { find /usr /etc /opt /var/lib/dpkg/info -xdev 2>/dev/null | LC_ALL=C sort; }

status=0
before=$(mktemp) after=$(mktemp)
installed=0
# shellcheck disable=SC2317 # called by the trap
cleanup() {
  [ "$installed" = 0 ] || dpkg -r lumvo >/dev/null || true
  rm -f "$before" "$after"
}
trap cleanup EXIT

echo "== The package as built: $LUMVO_DEB"
run_tests tests/package/contents.test.mjs || status=1

system_listing > "$before"
echo "== Installing it"
installed=1 # from here on, also half installed: the exit takes it away again
if ! dpkg -i "$LUMVO_DEB"; then
  echo "FAIL: dpkg -i failed (a missing dependency? scripts/install-deps.sh installs what the program links against)" >&2
  exit 1
fi
run_tests tests/package/installed.test.mjs || status=1

echo "== Removing it"
dpkg -r lumvo
installed=0
system_listing > "$after"
if ! diff -u "$before" "$after"; then
  echo "FAIL: removing the package did not give back the files as they were (differences above)" >&2
  status=1
fi
if grep -qs 'application/ofd' /usr/share/mime/globs2 || grep -qs 'lumvo.desktop' /usr/share/applications/mimeinfo.cache; then
  echo "FAIL: the MIME or desktop caches still name Lumvo after the removal" >&2
  status=1
fi
[ "$status" = 0 ] && echo "== The package checks passed"
exit "$status"
