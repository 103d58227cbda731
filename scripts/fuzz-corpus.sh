#!/usr/bin/env bash
# Makes the fuzz targets' starting corpus in a folder: the seeds kept in the
# tree, images made by our own writers, a small pack of the framework's script
# and menus made by our packer, and the script itself.
#   scripts/fuzz-corpus.sh <corpus folder> <fuzz_seeds program> <packer program>
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 <corpus folder> <fuzz_seeds program> <packer program>" >&2; exit 2; }
corpus=$(realpath -m "$1")
seeds=$(realpath "$2")
packer=$(realpath "$3")
cd "$(dirname "$0")/.."
rm -rf "$corpus"
mkdir -p "$corpus"
cp -r fuzz/seeds/. "$corpus/"
"$seeds" "$corpus"
cp core/services/image/tests/data/image_*.png "$corpus/png/"
cp core/services/image/tests/data/image_*.jpg "$corpus/jpeg/"
mkdir -p "$corpus/pack" "$corpus/rscscript" "$corpus/metadata"
for f in tarnw.rsc vel.mnu minimal.mnu; do echo "$f|resources/pack/$f"; done >"$corpus/seed.manifest"
"$packer" "$corpus/seed.manifest" "$corpus/pack/seed.pack"
rm "$corpus/seed.manifest"
cp resources/pack/tarnw.rsc "$corpus/rscscript/"
printf '\0yes' >"$corpus/metadata/yes"
printf '\0-12x' >"$corpus/metadata/int"
printf '\0 1.5,2.25e2,-3' >"$corpus/metadata/point"
printf '\0\nb=yes\r\nside=Up\r\nm=1,0,0,0\r\n0,1,0,0\r\n0,0,1,0\r\n0,0,0,1\r\nstr="a \\"b\\""\r\n' \
  >"$corpus/metadata/lines"
