#!/usr/bin/env bash
# The installer's message boxes under a plain X server, seen and answered by
# mouse: the exit question opened by a click on 退出 and answered 否, the
# folder page's refusals of machine settings that cannot be written and of
# a folder that cannot be made, each answered 确定, and the exit question
# answered 是, which ends the installer with nothing installed; started again
# in a home folder too deep for the database, its refusal answered 确定; and
# once more, where a double click on 下一步 turns one page only.
# Each box must be drawn where it is, over the wizard that stays on top,
# with its text; screen dumps of each are kept as PNGs in $QUILLA_XVFB_KEEP
# when it is set. Usage: scripts/xvfb-install-boxes.sh <QuillaInstall>
set -euo pipefail
installer=${1:?usage: xvfb-install-boxes.sh <QuillaInstall>}
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xdotool xwd python3; do
  command -v "$tool" >/dev/null || { echo "xvfb-install-boxes: $tool is not installed"; exit 77; }
done

# shellcheck source=xvfb-lib.sh
. "$here/xvfb-lib.sh"
check='xvfb-install-boxes'
start_installer_home
# The machine settings' folder is a plain file: the install could not be
# recorded, which the folder page refuses. So is the product's first folder
# in the home folder: no folder can be made there, which it refuses next.
: >"$QUILLA_MACHINE_CONFIG"
: >"$HOME/Zelto软件"
start_installer "$installer"

# The active window's place as the program noted it: LEFT TOP RIGHT BOTTOM.
place() {
  read_ready
  IFS=, read -r left top right bottom <<<"$ready_place"
  [ -n "${bottom:-}" ] || fail "no place noted for the active window '$ready_caption'"
}
# A click on the wizard's 退出 button (679 x 461 client area, the button at
# 582,420 and 88 x 28 in it).
click_exit() {
  place
  local frame=$(((right - left - 679) / 2))
  click $((left + frame + 582 + 44)) $((bottom - frame - 461 + 420 + 14))
}
# Waits for the box of the given caption, checks that it is drawn where it
# is (its frame, and its text new on the screen beside its icon) and keeps
# the screen as $1.png; then clicks the button at the given offset from the
# middle of its button row (two buttons: -40 and 40; one: 0). With "ends"
# the click ends the program, which is then not waited on to settle.
answer_box() {
  local name=$1 caption=$2 offset=$3 ends=${4:-}
  await_window "$caption"
  place
  dump "$name"
  [ -z "${QUILLA_XVFB_KEEP:-}" ] || { mkdir -p "$QUILLA_XVFB_KEEP" &&
    python3 "$here/xwd-check.py" png "$work/$name.xwd" "$QUILLA_XVFB_KEEP/$name.png"; }
  python3 "$here/xwd-check.py" box "$work/before.xwd" "$work/$name.xwd" "$left" "$top" "$right" "$bottom" ||
    fail "the box '$caption' is not drawn on the screen"
  local x=$(((left + right) / 2 + offset)) y=$((bottom - 26))
  if [ -n "$ends" ]; then press_at "$x" "$y"; else click "$x" "$y"; fi
}

# 退出 on the first page asks; 否 keeps the wizard where it was.
dump before
click_exit
answer_box exit-no '^确认退出$' 40
await_window '^欢迎使用'

# Forward to the folder page, where Next is refused: the machine settings
# cannot be written. 确定 closes the refusal and the wizard stays.
installer_to_folder_page
dump before
send key alt+n
answer_box settings-refused '^提示$' 0
await_window '^选择安装路径$'
rm "$QUILLA_MACHINE_CONFIG"
dump before
send key alt+n
answer_box folder-refused '^提示$' 0
await_window '^选择安装路径$'

# 退出 again, answered 是: the installer ends, nothing copied.
dump before
click_exit
answer_box exit-yes '^确认退出$' -40 ends
await_end
[ -f "$HOME/Zelto软件" ] || fail "the installer copied files although it was left"

# Started again in a home folder of more than 430 bytes (Chinese names, 3
# bytes a character): the folder page refuses it, as the database could not
# be opened below it; 确定 keeps the wizard on the folder page.
deep=$work/home
for _ in $(seq 16); do deep+=/很深很深的一层文件夹; done
mkdir -p "$deep"
HOME=$deep start_installer "$installer"
installer_to_folder_page
dump before
send key alt+n
answer_box folder-too-deep '^提示$' 0
await_window '^选择安装路径$'
dump before
click_exit
answer_box exit-deep '^确认退出$' -40 ends
await_end
[ ! -e "$deep/Zelto软件" ] || fail "the installer made its folder in a home folder too deep for the database"

# Started again in a plain home: a double click on 下一步 at 选择安装类型
# turns one page. Its second click lands on the folder page's 下一步 and
# goes nowhere: nothing is installed into the folder the page shows. So
# does a click made at once after alt+n turned the page.
plain=$work/plain
mkdir -p "$plain"
HOME=$plain start_installer "$installer"
send key alt+n
await_window '^软件许可协议$'
click 370 531
send key alt+n
await_window '^相关注意信息$'
send key alt+n
await_window '^选择安装类型$'
place
frame=$(((right - left - 679) / 2))
next_x=$((left + frame + 486 + 44)) next_y=$((bottom - frame - 461 + 420 + 14))
xdotool mousemove --window "$win" "$next_x" "$next_y" 2>/dev/null || fail "could not move the pointer to 下一步"
on_next() {
  read_ready
  [ "$ready_pointer" = "$next_x,$next_y" ]
}
wait_for on_next || fail "the program did not take the pointer's move to 下一步"
xdotool click --repeat 2 --delay 90 1
settle
await_window '^选择安装路径$'
settle
read_ready
[[ $ready_caption =~ ^选择安装路径$ ]] || fail "a double click on 下一步 went on to '$ready_caption'"
[ ! -e "$plain/Zelto软件" ] || fail "a double click on 下一步 installed into the folder the page showed"
# Back at 选择安装类型, alt+n and at once a click on 下一步 (the pointer on
# it): the click was made before the folder page was shown and goes nowhere.
xdotool key alt+p
settle
await_window '^选择安装类型$'
xdotool mousemove --window "$win" "$next_x" "$next_y" 2>/dev/null || fail "could not move the pointer to 下一步"
wait_for on_next || fail "the program did not take the pointer's move to 下一步"
xdotool key alt+n click 1
settle
read_ready
[[ $ready_caption =~ ^选择安装路径$ ]] || fail "alt+n and a click on 下一步 at once went on to '$ready_caption'"
[ ! -e "$plain/Zelto软件" ] || fail "alt+n and a click on 下一步 at once installed into the folder the page showed"
dump before
click_exit
answer_box exit-double-click '^确认退出$' -40 ends
await_end
echo "xvfb-install-boxes: passed"
