#!/usr/bin/env bash
# Installs what is needed, builds, lays out a demo installation in build/stage/
# and starts the program there.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh
cmake --build build --target stage >/dev/null
if [ ! -x build/stage/Quilla ]; then
  echo "run: build/stage/Quilla is missing: the build did not lay out the demo installation" >&2
  exit 1
fi
exec build/stage/Quilla "$@"
