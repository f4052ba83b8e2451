#!/usr/bin/env bash
# The program on a desktop, as a person meets it. Without a display it ends
# at once, saying so on standard error with a non-zero status (and it still
# runs headless when asked to). Under a plain X server its window is found in
# the window list by the main window's caption and carries the class its
# desktop entries name; in the login dialog Ctrl+A selects the operator's id
# so that the id typed next replaces it (the login is then recorded); a
# second start with other session folders is refused while it runs.
# Usage: scripts/xvfb-desktop.sh <staged installation folder>
set -euo pipefail
stage=${1:?usage: xvfb-desktop.sh <stage folder>}
for tool in Xvfb xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "xvfb-desktop: $tool is not installed"; exit 77; }
done
# shellcheck source=xvfb-lib.sh
. "$(dirname "$0")/xvfb-lib.sh"
start_xvfb "$stage" 1024x768 90
check=xvfb-desktop
db="$work/q/DataBase/ZTHVKCDB.dat"
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Runs "$@" until it succeeds or Seconds pass (a loaded machine is slow).
wait_until() {
  local seconds=$1
  shift
  local end=$(($(now_ms) + seconds * 1000))
  until "$@"; do
    [ "$(now_ms)" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# --- No display: a message and status 1 at once (within 30 s, as a loaded
# machine may take that long to load the program at all; a program that
# waited for a display would be stopped at 60 s).
dead=""
for n in $(seq 600 700); do
  [ -e "/tmp/.X11-unix/X$n" ] || { dead=":$n"; break; }
done
start=$(now_ms)
set +e
env -u QUILLA_DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR DISPLAY="$dead" \
  timeout 60 "$work/q/Quilla" >"$work/nodisplay.out" 2>"$work/nodisplay.err"
rc=$?
set -e
took=$(($(now_ms) - start))
echo "no display: status $rc after $took ms: $(cat "$work/nodisplay.err")"
[ "$rc" -eq 1 ] || fail "without a display the program did not end with status 1 but with $(ending "$rc")"
[ "$took" -lt 30000 ] || fail "without a display the program took $took ms to end"
grep -q "无法打开图形显示（DISPLAY=$dead" "$work/nodisplay.err" || fail "no message on standard error"
grep -q "QUILLA_DISPLAY=headless" "$work/nodisplay.err" || fail "the message does not say what to do"
# Only the program's own line: nothing the display libraries write as they
# look for a server (a session without a runtime folder among them).
[ "$(wc -l <"$work/nodisplay.err")" -eq 1 ] || fail "standard error holds more than the program's message"

# --- Headless when asked: it runs, with its database open (and locked).
QUILLA_DISPLAY=headless "$work/q/Quilla" >"$work/headless.log" 2>&1 &
app=$!
# Seen in the kernel's table of file locks, not by reading the file: a
# reader's own lock, taken the moment the program opens the file, would be
# what the program waits for.
db_locked() { grep -q " WRITE [0-9]* [0-9a-f]*:[0-9a-f]*:$(stat -c %i "$db") " /proc/locks; }
if ! wait_until "$wait_limit" db_locked; then
  # What it was doing: whether it still runs, what it said, where it waits.
  if kill -0 "$app" 2>/dev/null; then
    echo "the headless program still runs; its threads wait in: $(for w in /proc/"$app"/task/*/wchan; do cat "$w" 2>/dev/null; echo; done | sort | uniq -c | tr -s ' \n' ' ')"
  else
    echo "the headless program ended: $(wait "$app" 2>/dev/null; echo "status $?")"
  fi
  echo "it said: $(cat "$work/headless.log")"
  fail "the headless program did not open its database"
fi
kill -0 "$app" 2>/dev/null || fail "the headless program ended"
kill -KILL "$app"
await_end $((128 + 9))
wait_until "$wait_limit" eval '! db_locked' || fail "the headless program did not let its database go"

# --- Under the X server: the window list names the main window.
start_quilla "$check"
# (The window opens titled "Quilla"; the caption is "Quilla管理软件V3.6 快餐版".)
# The search's pattern sees the name in the X server's Latin text: the
# Chinese caption is compared as the desktop reads it (UTF-8).
named() {
  win=""
  local w
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    case "$(xdotool getwindowname "$w" 2>/dev/null)" in Quilla管理软件V*) win=$w ;; esac
  done
  [ -n "$win" ]
}
if ! wait_until "$wait_limit" named; then
  for w in $(xdotool search --name . 2>/dev/null); do echo "window $w: $(xdotool getwindowname "$w")"; done
  fail "no window named after the main window's caption"
fi
class=$(xprop -id "$win" WM_CLASS)
echo "window $win: $(xprop -id "$win" _NET_WM_NAME); $class"
[ "$class" = 'WM_CLASS(STRING) = "Quilla", "Quilla"' ] || fail "the window's class is not the program's: $class"

# The login dialog: the operator's id "Admin" is filled in and focused. With
# the caret at its end, Ctrl+A then typing must replace it, not extend it.
await_window "$login_window"
send key End
send key ctrl+a
send type --delay 40 Admin
send key Tab
send type --delay 40 583160
# The desktop's colour at the upper left until the main window covers it.
corner() {
  xwd -root -silent -display "$display" >"$work/screen.xwd" 2>/dev/null || return 1
  python3 - "$work/screen.xwd" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
f = struct.unpack('>25I', data[:100])
start = f[0] + f[19] * 12 + 40 * f[12] + 40 * (f[11] // 8)
print(data[start:start + 3].hex())
PY
}
desktop=$(corner)
send key F5
covered() { [ "$(corner)" != "$desktop" ]; }
wait_until "$wait_limit" covered || fail "the main window did not show after the login"

# One running copy per installation, whatever the session's folders: a
# second start with other run-time folders (as the desktop entry's start
# after one through sudo, which has none) is refused with the warning, which
# a click on its button answers; it ends with status 1 and never says the
# database needs a reinstall. The running copy goes on.
mkdir -p "$work/xdg2"
QUILLA_RUNTIME_DIR="$work/run2" XDG_RUNTIME_DIR="$work/xdg2" "$work/q/Quilla" >"$work/second.log" 2>&1 &
second=$!
await_window '^警告$'
# Its 确定 button, in the middle of its button row (the box's place as the
# second copy noted it: left, top, right, bottom).
read_ready
IFS=, read -r box_left _ box_right box_bottom <<<"$ready_place"
press_at $(((box_left + box_right) / 2)) $((box_bottom - 26))
second_rc=0
wait "$second" || second_rc=$?
echo "second start: status $second_rc: $(cat "$work/second.log")"
[ "$second_rc" -eq 1 ] || fail "the second start did not end with status 1 but with $(ending "$second_rc")"
grep -q 'ZeltoQuilla软件已经运行！' "$work/second.log" || fail "the second start did not say the program runs"
! grep -q '重新运行安装程序' "$work/second.log" || fail "the second start asked for a reinstall"
kill -0 "$app" 2>/dev/null || fail "the running copy ended with the second start"
# Logged in: the end of the session closes the program, which keeps its
# operation log.
kill -TERM "$app"
await_end
rows=$(db "select Remarks from PubSystemLog where EvenTime >= '$(date +%Y-%m-%d)' order by LogIndex")
echo "$rows"
grep -q '^登陆:Quilla管理软件' <<<"$rows" || fail "no login: the typed id did not replace the old one"
echo "xvfb-desktop: passed"
