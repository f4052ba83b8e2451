#!/usr/bin/env bash
# An installer and an installed program whose X server goes away. The
# installer on three of its pages ends within 5 s of its display. Then,
# installed with QuillaInstall under a plain X server and started from its
# last page (马上运行), the program shows its login; then the X server ends.
# The program ends within 5 s, and a reinstall on a new X server goes
# through to its last page: no running copy is left for it to ask about.
# Usage: scripts/xvfb-install-display-lost.sh <QuillaInstall>
set -euo pipefail
installer=${1:?usage: xvfb-install-display-lost.sh <QuillaInstall>}
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "xvfb-install-display-lost: $tool is not installed"; exit 77; }
done

# shellcheck source=xvfb-lib.sh
. "$here/xvfb-lib.sh"
check='xvfb-install-display-lost'

# Ends the X server under the running program ($app) and waits up to 5 s
# (more on a loaded machine, see ending_limit) for it to end, as a close
# does (status 0).
lose_display() {
  local what=$1 rc=0 end limit
  kill -TERM "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
  limit=$(ending_limit)
  end=$(($(date +%s%N) + limit * 1000000000))
  while kill -0 "$app" 2>/dev/null; do
    if [ "$(date +%s%N)" -gt "$end" ]; then
      ps -o pid,stat,pcpu,cmd -p "$app" || true
      fail "it did not end within $limit s of its display (load $(cut -d ' ' -f 1 /proc/loadavg)), $what"
    fi
    sleep 0.05
  done
  wait "$app" 2>/dev/null || rc=$?
  app=""
  [ "$rc" = 0 ] || fail "it ended with $(ending "$rc") when its display went, $what"
}
# A new X server, and the installer started on it.
installer_again() {
  rm -f "$work/display"
  start_x 1024x768
  start_installer "$installer"
}

# The installer itself, on its first page, on the licence and on the
# folder page: it ends with its display, and installs nothing.
start_installer_home
start_installer "$installer"
lose_display "the installer on its first page"
installer_again
send key alt+n
await_window '^软件许可协议$'
lose_display "the installer on the licence page"
installer_again
installer_to_folder_page
lose_display "the installer on the folder page"
[ ! -e "$HOME/Zelto软件" ] || fail "an installer that lost its display installed something"

installer_again
installer_to_folder_page
send key alt+n
await_window '^Quilla管理软件安装完成$'
# 完成 with 马上运行 on: the installer ends and the program starts.
xdotool key --window "$(find_win)" alt+s 2>/dev/null || true
await_end
win_class='^Quilla$'
wait_win || fail "the installer did not start the installed program"
app=$(xdotool getwindowpid "$win") || fail "the started program's window has no process id"
await_window "$login_window"

kill -TERM "$xvfb"
wait "$xvfb" 2>/dev/null || true
xvfb=""
limit=$(ending_limit)
end=$(($(date +%s%N) + limit * 1000000000))
while kill -0 "$app" 2>/dev/null; do
  [ "$(date +%s%N)" -lt "$end" ] ||
    fail "the program did not end within $limit s of its display (load $(cut -d ' ' -f 1 /proc/loadavg))"
  sleep 0.05
done
app=""

# The reinstall: the recorded folder, no folder page; it copies and ends on
# its last page.
rm -f "$work/display"
start_x 1024x768
start_installer "$installer"
installer_to_type_page
send key alt+n
await_window '^Quilla管理软件安装完成$'
echo "xvfb-install-display-lost: passed"
