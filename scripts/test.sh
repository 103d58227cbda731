#!/usr/bin/env bash
# The test command of CI. First checks that each message id, record and class code is
# declared once (scripts/check-declarations.py), then builds Velmora twice
# and runs every test in each build: with AddressSanitizer and
# UndefinedBehaviorSanitizer (Debug, where the fuzz targets' entry points
# also replay their seeds), and optimised as the
# program ships (with the benchmarks). The threaded tests (message queue,
# timers) run once more under ThreadSanitizer, in a build of those test
# programs only. Last the format is checked. The builds are unity builds (a
# batch of files compiled as one, cmake/Unity.cmake) that treat warnings as
# errors and carry no debug information beyond line tables; each test suite
# runs in a process of its own; each step prints its wall and CPU time.
#   BUILD_DIR  where the builds go (default build/ci)
#   JOBS       parallel jobs (default: every core)
#   TEST_JOBS  tests run at once (default: JOBS)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
root=${BUILD_DIR:-build/ci}
jobs=${JOBS:-$(nproc)}
test_jobs=${TEST_JOBS:-$jobs}
common=(-G Ninja -DVELMORA_TESTS=ON -DVELMORA_HAVE_GZ=OFF -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16
  -DVELMORA_WERROR=ON)
if command -v ccache >/dev/null; then
  common+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

# step <title> <command>...: runs one step and prints its wall time and the
# CPU time (user + system) of everything it ran.
step_log=()
step() {
  local title=$1
  shift
  echo
  echo "==== $title"
  local t0 c0 t1 c1
  t0=$(date +%s.%N)
  c0=$(awk '{print $14 + $15 + $16 + $17}' /proc/$$/stat)
  "$@"
  t1=$(date +%s.%N)
  c1=$(awk '{print $14 + $15 + $16 + $17}' /proc/$$/stat)
  local line
  line=$(awk -v t0="$t0" -v t1="$t1" -v c0="$c0" -v c1="$c1" -v hz="$(getconf CLK_TCK)" -v n="$title" \
    'BEGIN { printf "%-58s %7.1f s wall %8.1f s CPU\n", n, t1 - t0, (c1 - c0) / hz }')
  echo "==== $line"
  step_log+=("$line")
}

asan_build() {
  cmake -S . -B "$root/asan" "${common[@]}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DCMAKE_C_FLAGS_DEBUG=-g1 -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF
  cmake --build "$root/asan" -j "$jobs"
}
rel_build() {
  cmake -S . -B "$root/rel" "${common[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
    -DVELMORA_SANITIZE=OFF -DVELMORA_BENCH=ON
  cmake --build "$root/rel" -j "$jobs"
}
tsan_tests=(tarnc_services_queue_tests tarnc_services_timers_tests)
tsan_build() {
  cmake -S . -B "$root/tsan" "${common[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DVELMORA_SANITIZE=OFF -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_C_FLAGS="-fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=thread"
  cmake --build "$root/tsan" -j "$jobs" --target "${tsan_tests[@]}"
}
tsan_run() {
  # The tests find their fixtures from the build folder, as under ctest.
  for t in "${tsan_tests[@]}"; do
    (cd "$root/tsan" && "./bin/$t")
  done
}

step "each message id, record and class code declared once" scripts/check-declarations.py
step "AddressSanitizer and UndefinedBehaviorSanitizer: build" asan_build
step "AddressSanitizer and UndefinedBehaviorSanitizer: tests and fuzz seeds" \
  ctest --test-dir "$root/asan" --output-on-failure -j "$test_jobs"
step "optimised build with the benchmarks: build" rel_build
step "optimised build: tests" ctest --test-dir "$root/rel" --output-on-failure -j "$test_jobs"
step "ThreadSanitizer: build of the message queue and timer tests" tsan_build
step "ThreadSanitizer: the message queue and the timers" tsan_run
step "format" scripts/format-check.sh

echo
echo "==== step times"
printf '%s\n' "${step_log[@]}"
