#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-san/ (apart from the ordinary build/) and runs every test there
# with leak detection on. Any report fails the test that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/setup.sh
if [ ! -f build-san/build.ninja ]; then
  cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLA_SANITIZE=ON -DQUILLA_BUILD_BENCH=OFF >/dev/null
fi
jobs=${SANITIZE_JOBS:-${QUILLA_JOBS:-$(nproc 2>/dev/null || echo 2)}}
cmake --build build-san -j "$jobs"
cmake --build build-san -j "$jobs" --target stage >/dev/null

export QUILLA_DISPLAY=headless
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0:strict_string_checks=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The programs under the X server draw through the display library's software
# renderer, its window's pixels sent to the server as they are. Its other
# renderers load the system's GL driver, which the leak check cannot take:
# the driver is unloaded before the check, its own allocations left behind
# with nothing to name them by, and the compiler library it brings keeps
# thread-local storage the checker crashes on.
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
cd build-san
ctest --output-on-failure -j "$jobs" --timeout 1800 "$@"
