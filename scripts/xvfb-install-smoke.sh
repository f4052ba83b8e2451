#!/usr/bin/env bash
# Installs the system with QuillaInstall under a plain X server, driven by
# keys and clicks typed into the X server, into the home folder of a
# temporary user (its desktop and menu folders set through XDG), looks at
# the program that the last page starts and ends it, then starts the
# installed program from its desktop entry and logs in there
# (scripts/xvfb-smoke.sh). Usage: scripts/xvfb-install-smoke.sh <QuillaInstall>
set -euo pipefail
installer=${1:?usage: xvfb-install-smoke.sh <QuillaInstall>}
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xdotool sqlite3; do
  command -v "$tool" >/dev/null || { echo "xvfb-install-smoke: $tool is not installed"; exit 77; }
done

# shellcheck source=xvfb-lib.sh
. "$here/xvfb-lib.sh"
check='xvfb-install-smoke'
start_installer_home
start_installer "$installer"
installer_to_folder_page   # the home folder
send key alt+n
# The copy ends on the last page.
await_window '^Quilla管理软件安装完成$'
product="$HOME/Zelto软件/Quilla管理软件/"
# Finish with "马上运行" on: the installer closes at once, so the window can
# vanish while the key is being sent; whether it closed is checked below.
xdotool key --window "$(find_win)" alt+s 2>/dev/null || true
await_end
# The program it started shows its login window, under the program's own
# class (as the desktop entry's StartupWMClass says), not the installer's,
# and with its caption in WM_NAME as in _NET_WM_NAME (the title of the one
# window the program shows its screen in).
win_class='.'
wait_win || fail "the installer did not start the installed program"
app=$(xdotool getwindowpid "$win") || fail "the started program's window has no process id"
await_window "$login_window"
class=$(xprop -id "$win" -notype WM_CLASS)
[ "$class" = 'WM_CLASS = "Quilla", "Quilla"' ] || fail "the started program's window class: $class"
name=$(LC_ALL=C.UTF-8 xprop -id "$win" -notype WM_NAME)
net_name=$(LC_ALL=C.UTF-8 xprop -id "$win" -notype _NET_WM_NAME)
[ "${name#WM_NAME = }" = "${net_name#_NET_WM_NAME = }" ] || fail "WM_NAME is not the caption: $name, $net_name"
[[ $name =~ ^WM_NAME\ =\ \"Quilla管理软件 ]] || fail "WM_NAME is not the program's caption: $name"
# The window shows the program's icon, the one its desktop entries name.
# sed reads xprop to its end: head would close the pipe under it (SIGPIPE).
icon=$(xprop -id "$win" _NET_WM_ICON | sed -n "1,2p" | tr -d '\n\t')
[[ $icon =~ Icon\ \(128\ x\ 128\) ]] || fail "the program's window has no icon: ${icon:0:100}"
icon_file=$(sed -n 's/^Icon=//p' "$XDG_DESKTOP_DIR/Quilla.desktop")
[ "$icon_file" = "${product}Quilla.png" ] && [ -s "$icon_file" ] || fail "the desktop entry's icon: '$icon_file'"
# A second start while it runs: the warning in a window of its own, and once
# it is answered the second copy ends with status 1 and one line on
# standard error.
QUILLA_READY_LOG="$work/second.log" "$product/Quilla" >"$work/second.out" 2>"$work/second.err" &
second=$!
warned() { grep -q $'\t警告\t' "$work/second.log" 2>/dev/null; }
wait_for warned || fail "the second start showed no warning ($(cat "$work/second.err"))"
dump second-start   # kept with QUILLA_XVFB_KEEP
# Return to the second copy's window, found afresh until the key is taken.
answered() {
  local w
  w=$(xdotool search --onlyvisible --pid "$second" 2>/dev/null | head -1)
  [ -n "$w" ] && xdotool key --window "$w" Return 2>/dev/null && return 0
  ! kill -0 "$second" 2>/dev/null
}
wait_for answered || fail "could not answer the second start's warning"
set +e
wait "$second"
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "the refused second start ended with status $rc"
[ "$(cat "$work/second.err")" = "ZeltoQuilla软件已经运行！" ] ||
  fail "the refused second start's standard error: $(cat "$work/second.err")"
kill -0 "$app" 2>/dev/null || fail "the second start ended the first"
if [ -n "${QUILLA_XVFB_KEEP:-}" ]; then
  mkdir -p "$QUILLA_XVFB_KEEP" && python3 "$here/xwd-check.py" png "$work/second-start.xwd" "$QUILLA_XVFB_KEEP/second-start.png"
fi
# It is no child of this script: ended by its process id.
kill "$app"
wait_for ended || fail "the started program did not end"
app=""
win_class='^Quilla$'
kill "$xvfb" 2>/dev/null || true
xvfb=""
[ -x "$product/Quilla" ] || fail "nothing installed in $product"
[ -f "$XDG_DESKTOP_DIR/Quilla.desktop" ] || fail "no desktop entry"
"$here/xvfb-smoke.sh" "$product" "$XDG_DESKTOP_DIR/Quilla.desktop"
echo "xvfb-install-smoke: passed"
