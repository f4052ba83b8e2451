#!/usr/bin/env bash
# Uses the staged program as a cashier would on a 1280x1024 plain X server,
# through keys typed into it: the program's window fills the screen; after a
# dish is added, numeric-pad * opens the line remark dialog empty and the
# remark stored is what was typed; numeric-pad - turns the gift on and off and
# the gift button's caption changes with it (read from screen dumps: between
# gift off before and after, only a button-sized patch differs). The program
# holds its database exclusively: the order is held (F2) and the database is
# read after the program closed. Last, resizing the window resizes the
# program's screen instead of stretching it.
# Usage: scripts/xvfb-cashier.sh <staged installation folder>
set -euo pipefail
stage=${1:?usage: xvfb-cashier.sh <stage folder>}
for tool in Xvfb xdotool xwd sqlite3 python3; do
  command -v "$tool" >/dev/null || { echo "xvfb-cashier: $tool is not installed"; exit 77; }
done

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb-lib.sh
. "$here/xvfb-lib.sh"
start_xvfb "$stage" 1280x1024
# The screen size comes from the display, not from an override.
start_quilla xvfb-cashier
wait_win || fail "no program window"

# The window fills the 1280x1024 server.
window_geometry || fail "the window did not answer its geometry"
[ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 1024 ] && [ "$X" = 0 ] && [ "$Y" = 0 ] ||
  fail "the window is ${WIDTH}x${HEIGHT} at $X,$Y, not the whole 1280x1024 screen"

# Log in as Admin; the cashier window opens a new order with the focus on
# the dish code.
login
dump cashier
python3 "$here/xwd-check.py" fills "$work/cashier.xwd" || fail "the cashier window does not fill the screen"

# A dish, then to the lines grid (Shift+Tab from the code field) and the
# remark dialog.
send type --delay 40 01001
send key Return
settle
send key shift+Tab
settle
send key KP_Multiply
await_window "$remark_window"
dump remark
send type --delay 40 noonion
send key F5
await_window "$main_window"

# Gift on, gift off: the button's caption changes each time.
dump before
send key KP_Subtract
settle
dump gift_on
send key KP_Subtract
settle
dump gift_off
python3 "$here/xwd-check.py" caption "$work/before.xwd" "$work/gift_on.xwd" "$work/gift_off.xwd" ||
  fail "the gift button's caption did not follow the gift"

# Resizing the program's window resizes its screen: the maximized cashier
# window follows, its status bar drawn as before at the new bottom.
xdotool windowsize "$win" 1000 700
settle
[ "$WIDTH" = 1000 ] && [ "$HEIGHT" = 700 ] || fail "the window is ${WIDTH}x${HEIGHT} after the resize to 1000x700"
dump resized
python3 "$here/xwd-check.py" bottom "$work/gift_off.xwd" "$work/resized.xwd" 1000 700 ||
  fail "the resized window shows a stretched screen"

# Hold the order (F2, Yes), close (Alt+F4, Yes), then read what was stored.
send key F2
await_window "$message_box"
send key Return
await_window "$main_window"
send key alt+F4
await_window "$message_box"
send key Return
await_end
memo=$(db "select MenuMemo from OrderList where MenuID = '01001' and MenuMemo <> '' order by OrderTime desc" | head -1)
[ "$memo" = noonion ] || fail "the stored remark is '$memo', not 'noonion'"
echo "xvfb-cashier: passed"
