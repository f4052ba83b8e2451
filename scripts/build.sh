#!/usr/bin/env bash
# Configures (once) and builds the whole tree into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
jobs=${QUILLA_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --build build -j "$jobs"
# The demo installation the program runs from and the end-to-end checks use.
cmake --build build -j "$jobs" --target stage >/dev/null
