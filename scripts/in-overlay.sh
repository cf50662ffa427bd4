#!/usr/bin/env bash
# Runs a command (as root) in a throw-away view of this machine: the whole file system appears
# as usual, but every change goes to memory and vanishes when the command ends. Installing a
# package in it leaves the real system, and whoever else uses it at the time, untouched.
# Needs a kernel that lets root make mount namespaces and overlay mounts.
# Usage: scripts/in-overlay.sh command [argument...]
set -euo pipefail
if [ "${1:-}" != --inside ]; then
  [ $# -gt 0 ] || { echo "usage: $0 command [argument...]" >&2; exit 2; }
  top=$(mktemp -d /tmp/lumvo-overlay.XXXXXX)
  trap 'rmdir "$top" 2>/dev/null || true' EXIT
  trap 'exit 143' TERM INT HUP
  status=0
  unshare --mount --propagation private -- "$(realpath "$0")" --inside "$top" "$PWD" "$@" || status=$?
  exit "$status"
fi

top=$2 cwd=$3
shift 3
mount -t tmpfs tmpfs "$top"
mkdir "$top/upper" "$top/work" "$top/root"
mount -t overlay overlay -o "lowerdir=/,upperdir=$top/upper,workdir=$top/work" "$top/root"
for d in proc sys dev run; do mount --rbind "/$d" "$top/root/$d"; done
mount -t tmpfs tmpfs "$top/root/tmp"
# shellcheck disable=SC2016 # the inner shell expands $1 and $@
exec chroot "$top/root" /bin/sh -c 'cd "$1" && shift && exec "$@"' in-overlay "$cwd" "$@"
