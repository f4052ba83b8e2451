#!/usr/bin/env bash
# Uses the staged program's take-away entry on a 1024x768 plain X server,
# through keys and clicks sent to it: a telephone of 21 characters (one more
# than the field holds), a dish added, the warning about the telephone
# answered, then a click in the address field and another in the dish code
# field, whose entry into the order area warns again while the mouse button
# is down. The program stays alive and the order being entered is kept: with
# the telephone shortened it is completed, and after the program was ended
# its head holds the customer, the address and the telephone typed, and its
# one line the dish.
# Usage: scripts/xvfb-takeaway.sh <staged installation folder>
set -euo pipefail
stage=${1:?usage: xvfb-takeaway.sh <stage folder>}
for tool in Xvfb xdotool xwd sqlite3; do
  command -v "$tool" >/dev/null || { echo "xvfb-takeaway: $tool is not installed"; exit 77; }
done

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb-lib.sh
. "$here/xvfb-lib.sh"
start_xvfb "$stage" 1024x768
start_quilla xvfb-takeaway
alive() { kill -0 "$app" 2>/dev/null || fail "the program died ($1)"; }
wait_win || fail "no program window"

# Log in as Admin; the cashier window opens.
login
# 来宾管理 (Alt+B), its item after 挂单 is 外卖管理: the take-away list; F3 a new order
# with the focus in the customer field.
send key alt+b
settle
send key Down Return
await_window '^外卖管理$'
send key F3
await_window '^快餐外卖$'
dump entry
alive "opening the entry"

# The entry window shows centred on the screen with its frame at 110,100;
# the fields' places are taken from its form, inside that frame.
ox=110
oy=100
entry_click() { click $((ox + $1)) $((oy + $2)); }

# Customer, Enter; 21 digits in 联系方式; Enter past the employee and the
# time to 送餐地址; the address, Enter to the dish code; a dish, Enter: the
# warning about the telephone.
send type --delay 40 Zhang
send key Return
send type --delay 40 123456789012345678901
send key Return Return Return
send type --delay 40 Road9
send key Return
settle
send type --delay 40 02006
send key Return
await_window "$warning_box"
dump warning
alive "adding the dish"
send key Return
await_window '^快餐外卖$'

# 送餐地址, then 项目查询: the focus entering the order area adds nothing
# and says nothing.
entry_click 700 396
alive "the click in the address"
entry_click 150 88
settle
dump back_in_the_code
alive "the click in the dish code"
[ "$ready_caption" = "快餐外卖" ] || fail "the click in the dish code brought up '$ready_caption'"

# The order typed is still there: shorten the telephone (typed over its
# selected text: Delete is the window's delete-line key), add the dish (F3)
# and complete the order without the kitchen slip.
# The field is clicked twice: the first click after the warning closed was
# seen to leave the focus in the dish code.
entry_click 700 300
entry_click 700 300
send key Home shift+End
send type --delay 40 13812345678
send key F3
settle
entry_click 318 470
send key F5
await_window '^外卖管理$'
dump completed
alive "completing the order"

# End the session; the order is on file.
kill -TERM "$app"
await_end
head=$(db "select CustomInfo || '|' || MemoInfo || '|' || CustomMob || '|' || OrderID from OrderInfo where OrderState = '外卖' and CustomMob = '13812345678'")
[ -n "$head" ] || fail "no take-away order on file"
case "$head" in
  Zhang\|Road9\|13812345678\|*) ;;
  *) fail "the order's head is '$head'" ;;
esac
lines=$(db "select MenuID || ' ' || MenuNum from OrderList where OrderID = '${head##*|}'")
[ "$lines" = "02006 1" ] || [ "$lines" = "02006 1.0" ] || fail "the order's lines are '$lines'"
echo "xvfb-takeaway: passed"
