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

# Another apt run (a fresh machine's automatic updates in its first
# minutes) holds apt's locks: wait for it, saying so, up to
# APT_LOCK_WAIT seconds. apt itself waits only for dpkg's lock, and
# silently, so each try waits a little and a refused lock is tried again.
lock_wait=${APT_LOCK_WAIT:-1800}
held='Could not get lock|Unable to acquire the dpkg .*lock'
apt_get() {
  local start=$SECONDS said=-60 rc err
  err=$(mktemp)
  while :; do
    rc=0
    $sudo apt-get -o DPkg::Lock::Timeout=5 "$@" 2>"$err" || rc=$?
    if [ $rc -ne 0 ] && grep -Eq "$held" "$err" && [ $((SECONDS - start)) -lt "$lock_wait" ]; then
      if [ $((SECONDS - said)) -ge 60 ]; then
        echo "deps.sh: waiting for another apt run to finish ($(grep -m1 -E "$held" "$err" | sed 's/^E: //'))" >&2
        said=$SECONDS
      fi
      sleep 2
      continue
    fi
    cat "$err" >&2
    rm -f "$err"
    return $rc
  done
}
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
