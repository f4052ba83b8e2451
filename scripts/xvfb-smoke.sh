#!/usr/bin/env bash
# Starts the staged program under a plain X server and uses it as a cashier
# would, through keys typed into the X server: log in as Admin, close the
# program and answer Yes. Passes when the operation log holds the login and
# the close. Usage: scripts/xvfb-smoke.sh <installation folder> [<desktop entry>]
# Without a desktop entry a copy of the folder is used and its Quilla started;
# with one, the folder itself is used and the program is started by the
# entry's command in the entry's working folder, as a desktop starts it.
set -euo pipefail
stage=${1:?usage: xvfb-smoke.sh <installation folder> [<desktop entry>]}
entry=${2:-}
for tool in Xvfb xdotool sqlite3; do
  command -v "$tool" >/dev/null || { echo "xvfb-smoke: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
display=":$((90 + RANDOM % 400))"
cleanup() {
  [ -n "${app:-}" ] && { kill "$app" 2>/dev/null; sleep 0.5; kill -9 "$app" 2>/dev/null; } || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
if [ -n "$entry" ]; then
  folder=${stage%/}
  # The command is one program path, quoted as desktop entries quote it.
  prog=$(sed -n 's/^Exec=//p' "$entry" | head -1)
  prog=${prog#\"}
  prog=${prog%\"}
  prog=${prog//\\\\/\\}
  workdir=$(sed -n 's/^Path=//p' "$entry" | head -1)
  [ -x "$prog" ] || { echo "xvfb-smoke: the entry's command $prog is not a program"; exit 1; }
else
  cp -r "$stage" "$work/q"
  folder=$work/q
  prog=$folder/Quilla
  workdir=$folder
fi
# The regional settings import writes the user's configuration: keep it here.
export QUILLA_CONFIG_HOME="$work/config" QUILLA_MACHINE_CONFIG="$work/machine"
# Its single-instance lock too: another copy of the program on this machine
# (a cashier's, or one left by an earlier run) must not make this one refuse.
export QUILLA_RUNTIME_DIR="$work/run"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

unset QUILLA_DISPLAY
(cd "${workdir:-/}" && exec "$prog") >"$work/quilla.log" 2>&1 &
app=$!
# The program's shown window; under load the first window found may still be
# replaced (or not yet shown), so every key goes to a window found afresh and
# is sent again when that window has gone.
find_win() { xdotool search --onlyvisible --name '^Quilla' 2>/dev/null | head -1 || true; }
send() {
  local what=$1
  shift
  for _ in $(seq 50); do
    win=$(find_win)
    if [ -n "$win" ] && xdotool "$what" --window "$win" "$@" 2>/dev/null; then return 0; fi
    sleep 0.2
  done
  echo "xvfb-smoke: could not send $what $*"
  cat "$work/quilla.log"
  exit 1
}
win=""
# A loaded machine may take a while to show the first window.
for _ in $(seq 400); do
  win=$(find_win)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "xvfb-smoke: no program window"; cat "$work/quilla.log"; exit 1; }
sleep 2
# The login dialog: the operator id is filled in; the password follows it.
send key Tab
send type --delay 40 583160
send key F5
sleep 2
send key alt+F4
sleep 1
send key Return
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then echo "xvfb-smoke: the program did not close"; exit 1; fi
app=""
rows=$(sqlite3 "$folder/DataBase/ZTHVKCDB.dat" \
  "select Remarks from PubSystemLog where EvenTime >= '$(date +%Y-%m-%d)' order by LogIndex")
echo "$rows"
grep -q '^登陆:Quilla管理软件' <<<"$rows" || { echo "xvfb-smoke: no login row"; exit 1; }
grep -q '^关闭:Quilla管理软件' <<<"$rows" || { echo "xvfb-smoke: no close row"; exit 1; }
echo "xvfb-smoke: passed"
