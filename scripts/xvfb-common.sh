# Shared by the plain X server checks (sourced): starts an X server and the
# staged program in a scratch copy of the installation, and sends it keys
# and clicks. The caller sets `stage` and `name` before sourcing; afterwards
# $work/q is the program folder, $app the program and $win its window.
for tool in Xvfb xdotool sqlite3; do
  command -v "$tool" >/dev/null || { echo "$name: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
display=":$((90 + RANDOM % 800))"
cleanup() {
  [ -n "${app:-}" ] && { kill "$app" 2>/dev/null; sleep 0.5; kill -9 "$app" 2>/dev/null; } || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp -r "$stage" "$work/q"
# The regional settings import writes the user's configuration: keep it here.
export QUILLA_CONFIG_HOME="$work/config" QUILLA_MACHINE_CONFIG="$work/machine"
# Its single-instance lock too: another copy of the program on this machine
# (a cashier's, or one left by an earlier run) must not make this one refuse.
export QUILLA_RUNTIME_DIR="$work/run"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

unset QUILLA_DISPLAY
"$work/q/Quilla" >"$work/quilla.log" 2>&1 &
app=$!
# The program's shown window; under load the first window found may still be
# replaced (or not yet shown), so every key goes to a window found afresh and
# is sent again when that window has gone.
find_win() { xdotool search --onlyvisible --name '^Quilla' 2>/dev/null | head -1 || true; }
send() {
  local what=$1
  shift
  for _ in $(seq 50); do
    win=$(find_win)
    if [ -n "$win" ] && xdotool "$what" --window "$win" "$@" 2>/dev/null; then return 0; fi
    sleep 0.2
  done
  echo "$name: could not send $what $*"
  cat "$work/quilla.log"
  exit 1
}
win=""
for _ in $(seq 100); do
  win=$(find_win)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "$name: no program window"; cat "$work/quilla.log"; exit 1; }
sleep 2
