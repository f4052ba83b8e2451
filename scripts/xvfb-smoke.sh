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
  start_xvfb "" 1024x768
  folder=${stage%/}
  # The command is one program path, quoted as desktop entries quote it.
  prog=$(sed -n 's/^Exec=//p' "$entry" | head -1)
  prog=${prog#\"}
  prog=${prog%\"}
  prog=${prog//\\\\/\\}
  workdir=$(sed -n 's/^Path=//p' "$entry" | head -1)
  [ -x "$prog" ] || { echo "xvfb-smoke: the entry's command $prog is not a program"; exit 1; }
else
  start_xvfb "$stage" 1024x768
  folder=$work/q
  prog=$folder/Quilla
  workdir=$folder
fi

unset QUILLA_DISPLAY
check='xvfb-smoke'
(cd "${workdir:-/}" && exec "$prog") >"$work/quilla.log" 2>&1 &
app=$!
wait_win || fail "no program window"
login
# The close, and its question.
send key alt+F4
await_window "$message_box"
send key Return
await_end
rows=$(sqlite3 "$folder/DataBase/ZTHVKCDB.dat" \
  "select Remarks from PubSystemLog where EvenTime >= '$(date +%Y-%m-%d)' order by LogIndex")
echo "$rows"
grep -q '^登陆:Quilla管理软件' <<<"$rows" || { echo "xvfb-smoke: no login row"; exit 1; }
grep -q '^关闭:Quilla管理软件' <<<"$rows" || { echo "xvfb-smoke: no close row"; exit 1; }
echo "xvfb-smoke: passed"
