#!/usr/bin/env bash
# Installs what is needed, builds, lays out a demo installation in build/stage/
# and starts the program there.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh
cmake --build build --target stage >/dev/null
if [ ! -x build/stage/Quilla ]; then
  echo "run: the program Quilla is not built yet: the platform, the core data layer and"
  echo "run: the demo installation (build/stage) exist so far; see README.md."
  exit 1
fi
exec build/stage/Quilla "$@"
