#!/usr/bin/env bash
# Builds the fuzz targets of the core's readers of outside data with clang's
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, and runs each
# over its seeds (fuzz/seeds/<target>/ and the images, pack and script made
# here) and then for FUZZ_SECONDS (default 60).
#   scripts/fuzz.sh [--seeds-only] [target...] [-- libFuzzer options]
# With --seeds-only or FUZZ_SEEDS_ONLY=1 (as CI runs it) each target runs
# once over its seeds (-runs=0) and the script fails when any of them fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seeds_only=0
[ -n "${FUZZ_SEEDS_ONLY:-}" ] && seeds_only=1
targets=()
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seeds-only) seeds_only=1 ;;
    --) shift; extra=("$@"); break ;;
    *) targets+=("$1") ;;
  esac
  shift
done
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
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
cmake --build "$build"

# The corpus, as the sanitizer build's replay of the seeds makes it too.
corpus="$build/corpus"
clang++ -std=c++20 -O1 -o "$build/packer" tools/packer.cpp
scripts/fuzz-corpus.sh "$corpus" "$build/fuzz_seeds" "$build/packer"

if [ ${#targets[@]} -eq 0 ]; then
  for t in "$build"/fuzz_*; do
    name=${t##*/fuzz_}
    [ "$name" = seeds ] || targets+=("$name")
  done
fi
# Each input gets 10 s and no single allocation over 256 MB: a reader or a
# drawing that hangs, or that takes far more memory than its data can
# describe, is a finding. A target that needs other limits states them here.
declare -A limits=()
failed=()
for t in "${targets[@]}"; do
  limit=(${limits[$t]:--timeout=10 -malloc_limit_mb=256})
  if [ ! -d "$corpus/$t" ] || [ -z "$(ls -A "$corpus/$t")" ]; then
    echo "fuzz target $t has no seeds in fuzz/seeds/$t" >&2
    failed+=("$t")
    continue
  fi
  if [ "$seeds_only" -eq 1 ]; then
    echo "== $t: seeds"
    "$build/fuzz_$t" -runs=0 "${limit[@]}" -rss_limit_mb=4096 -artifact_prefix="$build/crash-$t-" "${extra[@]}" "$corpus/$t" >"$build/$t.log" 2>&1 ||
      { cat "$build/$t.log"; failed+=("$t"); }
  else
    echo "== $t: ${seconds}s"
    "$build/fuzz_$t" -max_total_time="$seconds" "${limit[@]}" -rss_limit_mb=4096 -max_len=65536 \
      -artifact_prefix="$build/crash-$t-" "${extra[@]}" "$corpus/$t" || failed+=("$t")
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz targets failed: ${failed[*]}" >&2
  exit 1
fi
