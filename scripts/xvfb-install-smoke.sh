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
