#!/usr/bin/env bash
# Installs what building, running and testing Orvent need on Debian 12: only what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config binutils
  libgtest-dev googletest libbenchmark-dev
  libgs-dev ghostscript libseccomp-dev
  libx11-dev libxtst-dev libfreetype-dev libfontconfig-dev fontconfig fonts-dejavu-core libpng-dev
  xvfb x11-utils xdotool
  libpaper-dev enscript
  netpbm poppler-utils time valgrind strace clang-14 libclang-rt-14-dev
  zlib1g-dev epstool imagemagick man-db groff-base
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
(( ${#missing[@]} == 0 )) && exit 0

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
echo "setup: installing ${missing[*]}"
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
