#!/usr/bin/env bash
# Starts the staged program under a plain X server and keeps a dish as a
# manager and a cashier would: log in as Admin, open 系统设置 with the mouse,
# turn to the dish list and press 增加 with the mouse, type the new dish with
# keys and close the window; then find the dish in the cashier window by its
# quick code, hold the order and close the program. On the way a whole-bill
# discount that is no factor or has more decimals than shown, backup days
# below 0 and birthday-prompt days below 0 or beyond their column are typed
# and refused. Passes when the dish is stored and the held order
# carries it at its price, and nothing refused was saved.
# Usage: scripts/xvfb-settings.sh <staged installation folder>
set -euo pipefail
stage=${1:?usage: xvfb-settings.sh <stage folder>}
for tool in Xvfb xdotool sqlite3; do
  command -v "$tool" >/dev/null || { echo "xvfb-settings: $tool is not installed"; exit 77; }
done
# shellcheck source=xvfb-lib.sh
. "$(dirname "$0")/xvfb-lib.sh"
start_xvfb "$stage" 1024x768
start_quilla xvfb-settings
wait_win || fail "no program window"
login
# 系统设置 on the tool bar, then the inner page 商品项目信息 and its 增加.
click 263 63
await_window "$settings_window"
click 272 148
click 649 546
await_window "$dish_window"
# The dish dialog: the name has the focus; the quick code follows it and is
# typed over; the unit letter f becomes 份; then the price.
send type --delay 40 'Smoke Dish'
send key Tab
send key Home shift+End
send type --delay 40 zzsmk
send key Tab
send type --delay 40 f
send key Tab
send key Home shift+End
send type --delay 40 9.5
send key F5
await_window "$settings_window"
# 计费设置: a whole-bill discount of 0.9 is saved; then 0, -5, 88 (the
# field has a "%" after it) and 0.005 (more decimals than it shows) are
# refused with a message and not saved: the 0.9 stays (checked once the
# program has ended and freed its database).
click 480 121
for factor in 0.9 0 -5 88 0.005; do
  click 303 216
  send key Home shift+End
  send type --delay 40 -- "$factor"
  click 825 546
  await_window "$message_box"
  send key Return
  await_window "$settings_window"
done
# With the discount put right again, -5 days between backups is refused
# with a message and not saved.
click 303 216
send key Home shift+End
send type --delay 40 0.9
click 208 458
send key Home shift+End
send type --delay 40 -- -5
click 825 546
await_window "$message_box"
send key Return
await_window "$settings_window"
send key F4
await_window "$main_window"
# The cashier window: the dish search finds the quick code; Enter adds it.
click 381 454
send type --delay 40 zzsmk
send key Return
settle
# Hold the order so that it outlives the program, then close.
send key F2
await_window "$message_box"
send key y
await_window "$main_window"
# 会员管理, page 会员设置: 99999 and -5 birthday-prompt days are refused with
# a message, the typed text left selected in its field: what is typed next
# replaces it, and the 7 typed last is saved.
click 875 63
await_window '^会员管理$'
click 428 147
click 240 376
send key Home shift+End
for days in 99999 -5; do
  send type --delay 40 -- "$days"
  click 160 441
  await_window "$message_box"
  send key Return
  await_window '^会员管理$'
done
send type --delay 40 7
click 160 441
await_window "$message_box"
send key Return
await_window '^会员管理$'
send key F4
await_window "$main_window"
send key alt+F4
await_window "$message_box"
send key Return
await_end
db="$work/q/DataBase/ZTHVKCDB.dat"
dish=$(sqlite3 "$db" "select MenuID || '|' || Unit1 || '|' || Price1 from Menu where MenuName30 = 'Smoke Dish'")
echo "dish: $dish"
[ -n "$dish" ] || { echo "xvfb-settings: the dish was not stored"; cat "$work/quilla.log"; exit 1; }
id=${dish%%|*}
line=$(sqlite3 "$db" "select Price from OrderList where MenuID = '$id'")
echo "held line: $line"
[ "$line" = "9.5" ] || { echo "xvfb-settings: the cashier window did not sell the dish"; exit 1; }
settings=$(sqlite3 "$db" "select Discount || '|' || PromptDay || '|' || (AutoBackupTime >= 0) from SysConfigure")
echo "whole-bill discount|birthday-prompt days|backup days not negative: $settings"
[ "$settings" = "0.9|7|1" ] || { echo "xvfb-settings: a refused number was saved, or a right one was not"; exit 1; }
if grep -aq PromptDay "$work/q/EventLog/Error.txt" 2>/dev/null; then
  echo "xvfb-settings: the refused days reached the error log instead of a message"
  exit 1
fi
echo "xvfb-settings: passed"
