#!/usr/bin/env bash
# Runs every X-server check (the tests named *_xvfb_*) for a number of
# rounds while the rest of the suite runs beside them, at -j$(nproc), as
# many times again: the checks must hold on a loaded machine. Says how many
# runs of the checks failed; their output is kept in build/xvfb-rounds/.
# Usage: scripts/xvfb-rounds.sh [rounds (20)] [runs of the rest (2)]
set -uo pipefail
cd "$(dirname "$0")/../build" || exit 1
rounds=${1:-20}
runs=${2:-2}
out=xvfb-rounds
rm -rf "$out"
mkdir -p "$out"
export QUILLA_DISPLAY=headless
(
  for r in $(seq "$runs"); do
    ctest -E _xvfb_ -j "$(nproc)" --timeout 600 >"$out/suite-$r.log" 2>&1
    echo "suite run $r: $(grep -E 'tests passed|tests failed' "$out/suite-$r.log")"
  done
) &
suite=$!
checks=$(ctest -N -R _xvfb_ | grep -c 'Test *#')
failed=0
for r in $(seq "$rounds"); do
  if ! ctest -R _xvfb_ --output-on-failure >"$out/round-$r.log" 2>&1; then
    n=$(grep -c '\*\*\*Failed\|\*\*\*Timeout\|Not Run' "$out/round-$r.log")
    failed=$((failed + n))
    echo "round $r: $n failed"
    grep -E '\*\*\*Failed|\*\*\*Timeout' "$out/round-$r.log"
  else
    echo "round $r: all $checks passed"
  fi
done
wait "$suite"
echo "X-server checks: $failed failed of $((rounds * checks)) runs ($checks checks, $rounds rounds)"
[ "$failed" -eq 0 ]
