#!/usr/bin/env bash
# Installs the system with QuillaInstall under a plain X server, driven by
# keys and clicks typed into the X server, into the home folder of a
# temporary user (its desktop and menu folders set through XDG), then
# starts the installed program from its desktop entry and logs in there
# (scripts/xvfb-smoke.sh). Usage: scripts/xvfb-install-smoke.sh <QuillaInstall>
set -euo pipefail
installer=${1:?usage: xvfb-install-smoke.sh <QuillaInstall>}
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xdotool sqlite3; do
  command -v "$tool" >/dev/null || { echo "xvfb-install-smoke: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
display=":$((90 + RANDOM % 400))"
cleanup() {
  [ -n "${app:-}" ] && { kill "$app" 2>/dev/null; sleep 0.5; kill -9 "$app" 2>/dev/null; } || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_DESKTOP_DIR="$work/home/Desktop" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CONFIG_HOME="$work/home/.config"
export QUILLA_CONFIG_HOME="$work/config" QUILLA_MACHINE_CONFIG="$work/machine" QUILLA_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_DESKTOP_DIR"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

unset QUILLA_DISPLAY
"$installer" >"$work/install.log" 2>&1 &
app=$!
# The wizard's window by its class: its name follows the page's caption.
find_win() { xdotool search --onlyvisible --class '^QuillaInstall$' 2>/dev/null | head -1 || true; }
send() {
  for _ in $(seq 50); do
    win=$(find_win)
    if [ -n "$win" ] && xdotool "$@" 2>/dev/null; then return 0; fi
    sleep 0.2
  done
  echo "xvfb-install-smoke: could not send $*"
  cat "$work/install.log"
  exit 1
}
key() { send key --window "$(find_win)" "$@"; sleep 0.6; }
# Clicks a point of the wizard's screen (the program's window shows the
# whole screen, the wizard centred on it).
click() { send mousemove --window "$(find_win)" "$1" "$2" click 1; sleep 0.6; }
for _ in $(seq 100); do [ -n "$(find_win)" ] && break; sleep 0.1; done
[ -n "$(find_win)" ] || { echo "xvfb-install-smoke: no installer window"; cat "$work/install.log"; exit 1; }
sleep 4            # the environment scan
key alt+n          # the licence
click 370 531      # "我同意以上协议"
key alt+n          # the notice
key alt+n          # the install type
key alt+n          # the folder: the home folder
key alt+n          # the copy
product="$HOME/Zelto软件/Quilla管理软件/"
for _ in $(seq 300); do [ -f "$XDG_DESKTOP_DIR/Quilla.desktop" ] && break; sleep 0.2; done
sleep 2
click 370 307      # "马上运行" off
# Finish: the installer closes at once, so the window can vanish while the key
# is being sent; whether it closed is checked below.
xdotool key --window "$(find_win)" alt+s 2>/dev/null || true
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then echo "xvfb-install-smoke: the installer did not close"; cat "$work/install.log"; exit 1; fi
app=""
kill "$xvfb" 2>/dev/null || true
xvfb=""
[ -x "$product/Quilla" ] || { echo "xvfb-install-smoke: nothing installed in $product"; cat "$work/install.log"; exit 1; }
[ -f "$XDG_DESKTOP_DIR/Quilla.desktop" ] || { echo "xvfb-install-smoke: no desktop entry"; exit 1; }
"$here/xvfb-smoke.sh" "$product" "$XDG_DESKTOP_DIR/Quilla.desktop"
echo "xvfb-install-smoke: passed"
