#!/usr/bin/env bash
# Builds Velmora and runs the program (headless where there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=OFF
cmake --build "$build"
exec "$build/bin/velmora" "$@"
