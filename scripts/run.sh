#!/usr/bin/env bash
# Builds Velmora and runs the program (headless where there is no display).
# The package check and the configure step run only when they have to: the
# first time, or after scripts/deps.sh changed; Ninja itself configures again
# when a CMake file changed, and builds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/release}
stamp="$build/.deps-checked"
if [ ! -f "$stamp" ] || [ scripts/deps.sh -nt "$stamp" ]; then
  scripts/deps.sh
  mkdir -p "$build"
  touch "$stamp"
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=OFF
fi
cmake --build "$build"
exec "$build/bin/velmora" "$@"
