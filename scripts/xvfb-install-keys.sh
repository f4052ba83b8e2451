#!/usr/bin/env bash
# One key press, one page: at the installer's 选择安装类型, Next pressed twice
# in quick succession through the X server's own input (alt+n alt+n 30 ms
# apart, then Return Return 60 ms apart, as a key that bounces or a hasty
# double press makes them) turns one page only: the folder page stays, and
# nothing is installed into the folder it shows. Prev pressed twice so goes
# back one page.
# Usage: scripts/xvfb-install-keys.sh <QuillaInstall>
set -euo pipefail
installer=${1:?usage: xvfb-install-keys.sh <QuillaInstall>}
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "xvfb-install-keys: $tool is not installed"; exit 77; }
done

# shellcheck source=xvfb-lib.sh
. "$here/xvfb-lib.sh"
check='xvfb-install-keys'
start_installer_home
start_installer "$installer"
installer_to_type_page
for keys in "30 alt+n alt+n" "60 Return Return"; do
  read -r delay first second <<<"$keys"
  await_window '^选择安装类型$'
  # Real key presses of the X server (not events sent to a window, which
  # carry no time), to the window under the pointer that settle left there.
  xdotool key --delay "$delay" "$first" "$second"
  # Both keys are handled once the pointer's move sent after them is: the
  # page they led to is the one shown now.
  settle
  read_ready
  [[ $ready_caption =~ ^选择安装路径$ ]] || fail "$first $first ${delay} ms apart went on to '$ready_caption'"
  [ ! -e "$HOME/Zelto软件" ] || fail "$first $first ${delay} ms apart installed into the folder the page showed"
  # Back as hastily: one page back.
  xdotool key --delay 30 alt+p alt+p
  settle
  read_ready
  [[ $ready_caption =~ ^选择安装类型$ ]] || fail "alt+p alt+p 30 ms apart went back to '$ready_caption'"
done
echo "xvfb-install-keys: passed"
