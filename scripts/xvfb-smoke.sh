#!/usr/bin/env bash
# Starts the staged program under a plain X server and uses it as a cashier
# would, through keys typed into the X server: log in as Admin, close the
# program and answer Yes. Passes when the operation log holds the login and
# the close. Usage: scripts/xvfb-smoke.sh <staged installation folder>
set -euo pipefail
stage=${1:?usage: xvfb-smoke.sh <stage folder>}
name=xvfb-smoke
source "$(dirname "$0")/xvfb-common.sh"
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
rows=$(sqlite3 "$work/q/DataBase/ZTHVKCDB.dat" \
  "select Remarks from PubSystemLog where EvenTime >= '$(date +%Y-%m-%d)' order by LogIndex")
echo "$rows"
grep -q '^登陆:Quilla管理软件' <<<"$rows" || { echo "xvfb-smoke: no login row"; exit 1; }
grep -q '^关闭:Quilla管理软件' <<<"$rows" || { echo "xvfb-smoke: no close row"; exit 1; }
echo "xvfb-smoke: passed"
