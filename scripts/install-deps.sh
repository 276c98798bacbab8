#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; only what is missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libfontconfig-dev libfreetype-dev libpugixml-dev libstb-dev libpng-dev libgif-dev libtiff-dev
  qt6-base-dev libpoppler-cpp-dev
  libreoffice-writer-nogui libreoffice-dev
  ghostscript qpdf mupdf-tools poppler-utils pdftk-java hyperfine time python3 jq nodejs
  fonts-liberation fonts-dejavu-core fonts-crosextra-carlito fonts-crosextra-caladea fonts-urw-base35
  clang libclang-rt-14-dev
  xvfb xauth xdotool
)
missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages and not root; install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
