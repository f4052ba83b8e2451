# Shared by the Xvfb checks (sourced).

# A copy of the staged installation in a scratch folder (none when the folder
# is given empty), a plain X server of the given size (WxH) on a display of
# the given range, both removed when the script ends (with the program, when
# $app holds it).
start_xvfb() {
  local stage=$1 size=$2 first=$3
  work=$(mktemp -d)
  display=":$((first + RANDOM % 400))"
  trap cleanup EXIT
  [ -z "$stage" ] || cp -r "$stage" "$work/q"
  # The regional settings import writes the user's configuration: keep it here.
  export QUILLA_CONFIG_HOME="$work/config" QUILLA_MACHINE_CONFIG="$work/machine"
  # Its single-instance lock too: another copy of the program on this machine
  # (a cashier's, or one left by an earlier run) must not make this one refuse.
  export QUILLA_RUNTIME_DIR="$work/run"
  Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=$display
  for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
}
cleanup() {
  [ -n "${app:-}" ] && { kill "$app" 2>/dev/null; sleep 0.5; kill -9 "$app" 2>/dev/null; } || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}

# Keys and typing sent to the program's shown window. Under load the first window found may still be replaced (or
# not yet shown), so every key goes to a window found afresh and is sent again
# when that window has gone. Expects $work (with quilla.log) and sets $win.
find_win() { xdotool search --onlyvisible --name '^Quilla' 2>/dev/null | head -1 || true; }
send() {
  local what=$1
  shift
  for _ in $(seq 50); do
    win=$(find_win)
    if [ -n "$win" ] && xdotool "$what" --window "$win" "$@" 2>/dev/null; then return 0; fi
    sleep 0.2
  done
  echo "xvfb: could not send $what $*"
  cat "$work/quilla.log"
  exit 1
}
# The shown window's geometry as WIDTH, HEIGHT, X and Y, asked of a window
# found afresh until one answers (the first found may be replaced meanwhile).
window_geometry() {
  local shell
  for _ in $(seq 50); do
    win=$(find_win)
    if [ -n "$win" ] && shell=$(xdotool getwindowgeometry --shell "$win" 2>/dev/null); then
      eval "$shell"
      return 0
    fi
    sleep 0.2
  done
  return 1
}
# Waits up to 40 s for the program's window (a loaded machine may take a
# while to show the first one).
wait_win() {
  win=""
  for _ in $(seq 400); do
    win=$(find_win)
    [ -n "$win" ] && return 0
    sleep 0.1
  done
  return 1
}

# Starts the copied program on the X server, its screen sized by the display,
# with its output in $work/quilla.log; $1 names the check in its messages.
start_quilla() {
  check=$1
  unset QUILLA_DISPLAY QUILLA_SCREEN
  "$work/q/Quilla" >"$work/quilla.log" 2>&1 &
  app=$!
}
fail() {
  echo "$check: $*"
  cat "$work/quilla.log" 2>/dev/null || true
  exit 1
}
# A dump of the whole X screen, and a question to the copied database.
dump() { xwd -root -silent -display "$display" >"$work/$1.xwd"; }
db() { sqlite3 "$work/q/DataBase/ZTHVKCDB.dat" "$1"; }
