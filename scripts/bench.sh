#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them; each figure is printed beside
# the peer it is compared with, measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${BUILD_DIR:-build/bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=ON
cmake --build "$build"
for b in "$build"/bin/bench_*; do
  [ -x "$b" ] && "$b" "$@"
done
