#!/usr/bin/env bash
# Installs the npm packages that tests use as peers into a folder of the build
# tree, once; later calls find them there. Several test processes may call it
# at once: the install runs under a lock.
#   scripts/npm-peers.sh <folder>
set -euo pipefail
folder=${1:?usage: npm-peers.sh <folder>}
packages=(node-pkware@5.1.0)
# Debian's nodejs comes without npm; some builds of nodejs carry their own.
if command -v node >/dev/null && ! command -v npm >/dev/null && [ "$(id -u)" -eq 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm >&2 || true
fi
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "npm-peers: node and npm are needed (Node.js 18 or later; scripts/deps.sh installs nodejs)" >&2
  exit 1
fi
mkdir -p "$folder"
exec 9>"$folder/.install.lock"
flock 9
missing=0
for p in "${packages[@]}"; do
  [ -f "$folder/node_modules/${p%@*}/package.json" ] || missing=1
done
[ "$missing" -eq 0 ] && exit 0
cd "$folder"
[ -f package.json ] || echo '{"private": true}' >package.json
npm install --no-audit --no-fund --loglevel=error "${packages[@]}" >&2
