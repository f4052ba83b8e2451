#!/usr/bin/env bash
# One key press, one page: at the installer's 选择安装类型, Next pressed twice
# in quick succession through the X server's own input (alt+n alt+n 30 ms
# apart, then Return Return 60 ms apart, as a key that bounces or a hasty
# double press makes them) turns one page only: the folder page stays, and
# nothing is installed into the folder it shows.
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
  await_window '^选择安装路径$'
  settle
  read_ready
  [[ $ready_caption =~ ^选择安装路径$ ]] || fail "$first $first ${delay} ms apart went on to '$ready_caption'"
  [ ! -e "$HOME/Zelto软件" ] || fail "$first $first ${delay} ms apart installed into the folder the page showed"
  send key alt+p
done
await_window '^选择安装类型$'
echo "xvfb-install-keys: passed"
