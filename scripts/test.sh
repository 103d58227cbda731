#!/usr/bin/env bash
# The test command of CI. Builds Velmora twice and runs every test in each
# build: with AddressSanitizer and UndefinedBehaviorSanitizer (Debug), and
# optimised as the program ships (RelWithDebInfo, with the benchmarks). The threaded tests (message queue,
# timers) run once more under ThreadSanitizer, in a build of those test
# programs only. Then the fuzz targets are built and run over their seeds,
# and last the format is checked.
#   BUILD_DIR  where the builds go (default build/ci)
#   JOBS       parallel jobs (default: every core)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
root=${BUILD_DIR:-build/ci}
jobs=${JOBS:-$(nproc)}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

step() { echo; echo "==== $*"; }

step "AddressSanitizer and UndefinedBehaviorSanitizer build"
cmake -S . -B "$root/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_TESTS=ON \
  -DVELMORA_BENCH=OFF "${launcher[@]}"
cmake --build "$root/asan" -j "$jobs"
ctest --test-dir "$root/asan" --output-on-failure -j "$jobs"

step "optimised build with the benchmarks"
cmake -S . -B "$root/rel" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=OFF -DVELMORA_TESTS=ON \
  -DVELMORA_BENCH=ON "${launcher[@]}"
cmake --build "$root/rel" -j "$jobs"
ctest --test-dir "$root/rel" --output-on-failure -j "$jobs"

step "ThreadSanitizer: the message queue and the timers"
tsan_tests=(tarnc_services_queue_tests tarnc_services_timers_tests)
cmake -S . -B "$root/tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=OFF -DVELMORA_TESTS=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" -DCMAKE_C_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=thread" "${launcher[@]}"
cmake --build "$root/tsan" -j "$jobs" --target "${tsan_tests[@]}"
# The tests find their fixtures from the build folder, as under ctest.
for t in "${tsan_tests[@]}"; do
  (cd "$root/tsan" && "./bin/$t")
done

step "fuzz targets over their seeds"
BUILD_DIR="$root/fuzz" FUZZ_SEEDS_ONLY=1 scripts/fuzz.sh

step "format"
scripts/format-check.sh
