#!/usr/bin/env bash
# Installs what building, running and testing Lumvo needs on Debian 12, when missing:
# the Debian packages (as root, or through sudo) and the npm packages of the lockfile.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config
  libwebkit2gtk-4.1-dev libgtk-3-dev libegl-dev libbrotli-dev nlohmann-json3-dev libgtest-dev
  libssl-dev libzip-dev libpugixml-dev libcli11-dev libfontconfig-dev
  xvfb xauth xdotool x11-utils imagemagick dbus-x11 at-spi2-core
  fonts-noto-cjk desktop-file-utils shared-mime-info
  nodejs npm chromium
  qpdf poppler-utils unzip python3
  dpkg-dev librsvg2-bin appstream groff-base man-db libglib2.0-bin xdg-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# A newer Node.js installed outside Debian's packages serves as well.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs}"); missing=("${missing[@]/npm}")
  read -r -a missing <<< "${missing[*]}"
fi

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing Debian packages: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The test runner and playwright-core need Node.js 20 or newer (Debian 12's own package is 18).
node_major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
if [ "$node_major" -lt 20 ]; then
  echo "Lumvo's build and tests need Node.js 20 or newer; found $(node --version 2>/dev/null || echo none)." >&2
  exit 1
fi

if [ ! -d node_modules/pdfjs-dist ] || [ ! -d node_modules/playwright-core ] || [ ! -d node_modules/esbuild ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  echo "Installing npm packages from the lockfile"
  npm ci --no-audit --no-fund
fi
