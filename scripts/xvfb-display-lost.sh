#!/usr/bin/env bash
# The program whose X server goes away ends as at the end of the session:
# the staged program on a plain X server that is then ended, under the
# login window (with a second copy showing its warning that the program
# runs), under the exit question of the cashier window (a message box),
# under the settings window (a modal window) and under the start's box of a
# missing database. Each time the program ends within 5 s of its display, as a
# close does (status 0), with its database whole, and the next start on a
# new X server is not refused: nothing holds the installation's lock, and
# no copy runs that a reinstall would ask to close.
# Usage: scripts/xvfb-display-lost.sh <staged installation folder>
set -euo pipefail
stage=${1:?usage: xvfb-display-lost.sh <stage folder>}
for tool in Xvfb xdotool sqlite3; do
  command -v "$tool" >/dev/null || { echo "xvfb-display-lost: $tool is not installed"; exit 77; }
done

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb-lib.sh
. "$here/xvfb-lib.sh"
start_xvfb "$stage" 1024x768
check=xvfb-display-lost
# No paper: the check is about the program's end, not the printer.
db "update SysConfigure set StartupFrontPrinter = 0, StartupCookroomPrinter = 0"

# Ends the X server and waits up to 5 s (see ending_limit) for the program to end, with the
# status given (0 when none is: as a close does; a start that only showed
# why it could not start ends with 1), and for a second copy ($second) when
# one runs.
lose_display() {
  local what=$1 expected=${2:-0} rc=0 end limit
  kill -TERM "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
  limit=$(ending_limit)
  end=$(($(date +%s%N) + limit * 1000000000))
  while kill -0 "$app" 2>/dev/null || { [ -n "${second:-}" ] && kill -0 "$second" 2>/dev/null; }; do
    if [ "$(date +%s%N)" -gt "$end" ]; then
      ps -o pid,stat,pcpu,cmd -p "$app" -p "${second:-$app}" || true
      fail "the program did not end within $limit s of its display (load $(cut -d ' ' -f 1 /proc/loadavg)), $what"
    fi
    sleep 0.05
  done
  wait "$app" 2>/dev/null || rc=$?
  app=""
  [ "$rc" = "$expected" ] || fail "the program ended with $(ending "$rc") when its display went, $what"
  if [ -n "${second:-}" ]; then
    rc=0
    wait "$second" 2>/dev/null || rc=$?
    second=""
    [ "$rc" = 1 ] || fail "the second copy ended with $(ending "$rc") when its display went, $what"
  fi
  [ "$(db 'pragma integrity_check')" = ok ] || fail "the database is not whole after the display went, $what"
}
# A new X server, and the program started on it.
start_again() {
  rm -f "$work/display"
  start_x 1024x768
  start_quilla xvfb-display-lost
  wait_win || fail "no program window on the new display"
}

# Under the login, with a second copy on the same display showing that
# the program runs already.
start_quilla xvfb-display-lost
wait_win || fail "no program window"
await_window "$login_window"
"$work/q/Quilla" >"$work/second.log" 2>&1 &
second=$!
await_window "$warning_box"
lose_display "under the login and the second copy's warning"

start_again
login
send key alt+F4
await_window "$message_box"
lose_display "under the exit question"

# A modal window: the settings, opened from the tool bar.
start_again
login
click 263 63
await_window "$settings_window"
lose_display "under the settings window"

# The start's own box: the database is missing.
mv "$work/q/DataBase/ZTHVKCDB.dat" "$work/kept.dat"
rm -f "$work/display"
start_x 1024x768
start_quilla xvfb-display-lost
wait_win || fail "no program window for the missing database"
await_window '^错误$'
mv "$work/kept.dat" "$work/q/DataBase/ZTHVKCDB.dat"
lose_display "under the start's box of the missing database" 1

# Not refused: the login comes, cancelled with F4 the program closes.
start_again
await_window "$login_window"
send key F4
await_end
echo "xvfb-display-lost: passed"
