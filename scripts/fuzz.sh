#!/usr/bin/env bash
# Builds the fuzz targets of the image, resource-pack, resource-script and
# metadata-text readers with clang's libFuzzer and AddressSanitizer and runs
# each for a bounded time: FUZZ_SECONDS each (default 60). With
# FUZZ_SEEDS_ONLY=1 each target only runs over its seeds, so that CI sees a
# target that no longer builds or fails on its own corpus. Extra arguments go
# to every target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clang libclang-rt-dev
fi
build=${BUILD_DIR:-build/fuzz}
seconds=${FUZZ_SECONDS:-60}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
cmake --build "$build"
if [ -n "${FUZZ_SEEDS_ONLY:-}" ]; then
  limit=(-runs=0)
else
  limit=(-max_total_time="$seconds")
fi
"$build/fuzz_seeds" "$build/corpus"
cp core/services/image/tests/data/image_*.png "$build/corpus/png/"
cp core/services/image/tests/data/image_*.jpg "$build/corpus/jpeg/"
# Seeds of the pack and script readers: a small pack of the framework's
# script and menus, made by our packer, and the script itself.
mkdir -p "$build/corpus/pack" "$build/corpus/rscscript"
clang++ -std=c++20 -O1 -o "$build/packer" tools/packer.cpp
for f in tarnw.rsc vel.mnu minimal.mnu; do echo "$f|resources/pack/$f"; done >"$build/seed.manifest"
"$build/packer" "$build/seed.manifest" "$build/corpus/pack/seed.pack"
cp resources/pack/tarnw.rsc "$build/corpus/rscscript/"
mkdir -p "$build/corpus/metadata"
printf '\0yes' >"$build/corpus/metadata/yes"
printf '\0-12x' >"$build/corpus/metadata/int"
printf '\0 1.5,2.25e2,-3' >"$build/corpus/metadata/point"
printf '\0\nb=yes\r\nside=Up\r\nm=1,0,0,0\r\n0,1,0,0\r\n0,0,1,0\r\n0,0,0,1\r\nstr="a \\"b\\""\r\n' \
  >"$build/corpus/metadata/lines"
mkdir -p "$build/corpus/template"
printf 'CONTAINER,7\n{\nCONTAINEREX,8,PARENT,10,35,-10,24,0\nPANEL,9,SCALED,0,0,5000,5000,0\n}\nEND\n' \
  >"$build/corpus/template/containers"
printf '// c\r\nPANEL,1,CENTERED,0,0,100,50,0\r\n{\r\nPANEL,2,LEFT,0,0,0,0,30\r\n}\r\nend\r\n' \
  >"$build/corpus/template/nested"
for reader in bmp ico jpeg png tiff doror pack rscscript metadata template; do
  echo "== $reader: ${limit[*]}"
  "$build/fuzz_$reader" "${limit[@]}" -rss_limit_mb=4096 -max_len=65536 \
    -artifact_prefix="$build/crash-$reader-" "$@" "$build/corpus/$reader"
done
