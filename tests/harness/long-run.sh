#!/usr/bin/env bash
# Runs a harness round for a while with a seed of its own, in pieces of
# sequences that each stay within the test programs' time limits, and keeps
# the output of every piece. Failing sequences are printed shortened, with
# the seed and number that run them again alone.
#
#   tests/harness/long-run.sh <build dir> <program> <gtest filter> <seed> <minutes> [piece]
#   tests/harness/long-run.sh build harness_counter 'CounterRound.*' 4711 60
#   tests/harness/long-run.sh build harness_shown_stored '*gridA_*' 4711 60 300
#
# A round works in its program's scratch folder under the build tree: do not
# run two of the same round at once from one build tree, nor the suite's own
# round beside it (they would share their databases and printer files). Use
# a second build tree for a long run while the suite runs.
set -uo pipefail
build=$(cd "$1" && pwd) program=$2 filter=$3 seed=$4 minutes=$5 piece=${6:-400}
out=$build/testtmp/$program/long-run-$seed
mkdir -p "$out"
end=$(( $(date +%s) + minutes * 60 ))
first=0
cd "$build/testtmp/$program"
while [ "$(date +%s)" -lt "$end" ]; do
  QUILLA_DISPLAY=headless LC_ALL=C.UTF-8 QUILLA_FUZZ_SEED=$seed QUILLA_FUZZ_FIRST=$first \
    QUILLA_FUZZ_COUNT=$piece QUILLA_FUZZ_FAILURES=20 \
    "$build/tests/harness/$program" --gtest_filter="$filter" >"$out/from-$first.log" 2>&1
  echo "sequences $first..$((first + piece - 1)): exit $?"
  first=$((first + piece))
done
grep -h -A3 -E "^(order|the |settled|raised|[a-zA-Z_]+: [a-z\"])" "$out"/from-*.log | grep -v "^--$" || true
