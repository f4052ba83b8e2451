#!/usr/bin/env bash
# The counter as a hurried cashier works it, through keys typed into the
# staged program on a 1024x768 plain X server: after a checkout, Return
# pressed until the screen is clear adds no dish to the next order (each one
# on the empty dish code says there is nothing to add); 打印[F9] on the
# empty order says there is nothing to print. Then a dish is entered and the
# program is killed (kill -9): the order stays open in the database, and at
# the next start it is among the held orders, where the cashier recalls it.
# The program holds its database exclusively: it is read while the program
# is not running.
# Usage: scripts/xvfb-counter.sh <staged installation folder>
set -euo pipefail
stage=${1:?usage: xvfb-counter.sh <stage folder>}
for tool in Xvfb xdotool sqlite3; do
  command -v "$tool" >/dev/null || { echo "xvfb-counter: $tool is not installed"; exit 77; }
done

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb-lib.sh
. "$here/xvfb-lib.sh"
start_xvfb "$stage" 1024x768
check=xvfb-counter
# No paper: the checks are about the orders, not the printer.
db "update SysConfigure set StartupFrontPrinter = 0, StartupCookroomPrinter = 0"
lines() { db "select count(*) from OrderList"; }
before=$(lines)

start_quilla xvfb-counter
wait_win || fail "no program window"
login

# A dish, F5 to the checkout, F5, Yes, Return on "结账成功，准备打印账单！".
send type --delay 40 01001
send key Return
settle
settle_by_keys
send key Return
await_window "$main_window"
# Return, Return, Return: the first and the third on the empty dish code
# bring the message, the second and a fourth answer it.
for _ in 1 2 3; do
  send key Return
  settle
done
[[ $ready_caption =~ $message_box ]] || fail "Return on the empty dish code did not say there is nothing to add"
dump enter_again
send key Return
await_window "$main_window"
# 打印[F9] on the empty order: told there is nothing to print, once.
send key F9
await_window "$warning_box"
send key Return
await_window "$main_window"

# A dish on the next order, then the program killed.
send type --delay 40 02006
send key Return
settle
kill -9 "$app"
wait "$app" 2>/dev/null || true
app=""
[ "$(lines)" = $((before + 2)) ] || fail "$(( $(lines) - before )) lines were stored, not the settled dish and the one entered"
open=$(db "select OrderID from OrderInfo where OrderState = '消费' and TableName6 = '快餐收银'")
[ -n "$open" ] || fail "the killed program left no open order"

# The next start holds it; the cashier recalls it by its number (F1, the
# number, Return, Yes) and closes the program, which keeps it held.
start_quilla xvfb-counter
wait_win || fail "no program window after the kill"
login
send key F1
settle
send type --delay 40 "$open"
send key Return
await_window "$message_box"
send key y
await_window "$main_window"
dump recalled
send key alt+F4
await_window "$message_box"
send key Return
await_end
[ "$(db "select OrderState from OrderInfo where OrderID = '$open'")" = 挂单 ] ||
  fail "the order left open is not held after the next start"
[ "$(db "select count(*) from OrderList where OrderID = '$open' and MenuID = '02006'")" = 1 ] ||
  fail "the held order lost its line"
[ "$(db "select count(*) from PubSystemLog where Remarks = '未关闭订单转为挂单:$open'")" = 1 ] ||
  fail "the operation log does not name the held order"
echo "xvfb-counter: passed"
