#!/usr/bin/env bash
# Installs what building and testing Velmora needs on Debian 12, when missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  zlib1g-dev libpng-dev libjpeg-dev libtiff-dev libfreetype-dev
  libgtest-dev libgmock-dev libbenchmark-dev libssl-dev
  python3 python3-numpy python3-scipy openssl
  pngcheck libtiff-tools python3-pil
  unicode-data fonts-dejavu-core fonts-liberation2
  libfribidi-bin libfribidi-dev python3-fonttools libcairo2-dev
  libx11-dev libxext-dev libxrandr-dev libxcursor-dev xvfb xdotool x11-apps x11-utils xclip python3-xlib
  libcups2-dev cups printer-driver-cups-pdf poppler-utils
  clang-format
  libxml2-dev libxml2-utils libexpat1-dev
  lighttpd lighttpd-mod-openssl curl libcurl4-openssl-dev
  libc-bin
  dovecot-core dovecot-pop3d python3-aiosmtpd
  hershey-fonts-data
  desktop-file-utils xdg-utils shared-mime-info
  nodejs
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
