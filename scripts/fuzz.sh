#!/usr/bin/env bash
# Builds the image readers' fuzz targets with clang's libFuzzer and
# AddressSanitizer and runs each for a bounded time: FUZZ_SECONDS each
# (default 60). Extra arguments go to every target.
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
CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"
"$build/fuzz_seeds" "$build/corpus"
cp core/services/tests/data/image_*.png "$build/corpus/png/"
cp core/services/tests/data/image_*.jpg "$build/corpus/jpeg/"
for reader in bmp ico jpeg png tiff doror; do
  echo "== $reader: ${seconds}s"
  "$build/fuzz_$reader" -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=65536 \
    -artifact_prefix="$build/crash-$reader-" "$@" "$build/corpus/$reader"
done
