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

# shellcheck source=xvfb-lib.sh
. "$(dirname "$0")/xvfb-lib.sh"
if [ -n "$entry" ]; then
  start_xvfb "" 1024x768 90
  folder=${stage%/}
  # The command is one program path, quoted as desktop entries quote it.
  prog=$(sed -n 's/^Exec=//p' "$entry" | head -1)
  prog=${prog#\"}
  prog=${prog%\"}
  prog=${prog//\\\\/\\}
  workdir=$(sed -n 's/^Path=//p' "$entry" | head -1)
  [ -x "$prog" ] || { echo "xvfb-smoke: the entry's command $prog is not a program"; exit 1; }
else
  start_xvfb "$stage" 1024x768 90
  folder=$work/q
  prog=$folder/Quilla
  workdir=$folder
fi

unset QUILLA_DISPLAY
(cd "${workdir:-/}" && exec "$prog") >"$work/quilla.log" 2>&1 &
app=$!
wait_win || { echo "xvfb-smoke: no program window"; cat "$work/quilla.log"; exit 1; }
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
