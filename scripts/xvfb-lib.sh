# shellcheck shell=bash
# Shared by the Xvfb checks (sourced).

# How long any one condition may take to show: minutes, as a loaded or
# two-core machine may need them to start the program or make a window.
wait_limit=${QUILLA_XVFB_WAIT:-240}

# The seconds a program is given to end once its X server has gone: the 5 s
# it promises, where a processor is free for it. On a machine loaded past its
# processors (the load average over the processors this check may use) the
# program gets only that share of one: as many times 5 s as the load is of
# the processors, so that the check tells a program that does not end from
# one that waits its turn.
ending_limit() {
  local cores load
  cores=$(nproc 2>/dev/null || echo 1)
  load=$(cut -d ' ' -f 1 /proc/loadavg 2>/dev/null || echo 0)
  awk -v l="$load" -v c="$cores" 'BEGIN { f = l / c; if (f < 1) f = 1; printf "%d\n", int(5 * f + 0.999) }'
}

# Waits up to $wait_limit seconds for a command to succeed.
wait_for() {
  local end=$((SECONDS + wait_limit))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# Starts a plain X server of the given size (WxH) on a display it finds free
# itself, and waits until it answers; it is removed when the script ends.
# Needs $work.
start_x() {
  local size=$1
  # -noreset: an X server resets itself when its last client leaves (here the
  # probe below), and a program connecting during the reset is refused; on a
  # loaded machine the reset lasts long enough for the program to find no
  # display at all.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  # It writes its display's number once it takes connections.
  numbered() {
    [ -s "$work/display" ] && return 0
    kill -0 "$xvfb" 2>/dev/null || { echo "xvfb: the X server ended"; cat "$work/xvfb.log"; exit 1; }
    return 1
  }
  wait_for numbered || { echo "xvfb: the X server did not start"; cat "$work/xvfb.log"; exit 1; }
  display=":$(head -n 1 "$work/display")"
  export DISPLAY=$display
  wait_for xdotool getmouselocation >/dev/null 2>&1 || {
    echo "xvfb: the X server on $display did not answer"
    cat "$work/xvfb.log"
    exit 1
  }
}

# A copy of the staged installation in a scratch folder (none when the folder
# is given empty) and a plain X server of the given size (WxH), both removed
# when the script ends (with the program, when $app holds it).
start_xvfb() {
  local stage=$1 size=$2
  work=$(mktemp -d)
  trap cleanup EXIT
  [ -z "$stage" ] || cp -r "$stage" "$work/q"
  # The regional settings import writes the user's configuration: keep it here.
  export QUILLA_CONFIG_HOME="$work/config" QUILLA_MACHINE_CONFIG="$work/machine"
  # Its single-instance lock too: another copy of the program on this machine
  # (a cashier's, or one left by an earlier run) must not make this one refuse.
  export QUILLA_RUNTIME_DIR="$work/run"
  # The program notes there when it has taken all input and waits (see
  # settle and await_window below).
  export QUILLA_READY_LOG="$work/ready.log"
  start_x "$size"
}
cleanup() {
  if [ -n "${app:-}" ]; then
    kill "$app" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$app" 2>/dev/null || true
  fi
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}

# Keys and typing sent to the program's shown window. Under load the first
# window found may still be replaced (or not yet shown), so every key goes to
# a window found afresh and is sent again when that window has gone. The
# window's class is matched by $win_class. Expects $work and sets $win.
win_class='^Quilla$'
find_win() { xdotool search --onlyvisible --class "$win_class" 2>/dev/null | head -1 || true; }
send() {
  local what=$1
  shift
  sent() {
    win=$(find_win)
    [ -n "$win" ] && xdotool "$what" --window "$win" "$@" 2>/dev/null && return 0
    # A key that ends the program (Return on the exit question) can take
    # the window away before xdotool has released the key, which then
    # counts as not sent: once the program has ended, what was sent is
    # done, and await_end checks how it ended.
    [ -n "${app:-}" ] && ! kill -0 "$app" 2>/dev/null
  }
  wait_for sent "$@" || fail "could not send $what $*"
}
# The shown window's geometry as WIDTH, HEIGHT, X and Y, asked of a window
# found afresh until one answers (the first found may be replaced meanwhile).
window_geometry() {
  local shell
  answered() {
    win=$(find_win)
    [ -n "$win" ] && shell=$(xdotool getwindowgeometry --shell "$win" 2>/dev/null)
  }
  wait_for answered || return 1
  eval "$shell"
}
# Waits for the program's window, shown (a loaded machine may take a while
# to show the first one). The program shows its window itself: a window of
# the program that exists but is still not shown when the wait ends fails
# the check, described, as a window nobody would see.
wait_win() {
  local hidden
  win=""
  has_win() {
    win=$(find_win)
    [ -n "$win" ] && return 0
    [ -z "${app:-}" ] || kill -0 "$app" 2>/dev/null || fail "the program ended before it showed its window"
    return 1
  }
  wait_for has_win && return 0
  [ -n "${app:-}" ] || return 1
  hidden=$(xdotool search --pid "$app" --class "$win_class" 2>/dev/null | head -1) || true
  if [ -n "$hidden" ]; then
    echo "$check: the program made its window $hidden but did not show it in $wait_limit s:"
    xwininfo -id "$hidden" 2>/dev/null | grep -E 'Map State|geometry' || true
  fi
  return 1
}

# The program's state as its last line in $QUILLA_READY_LOG gives it:
# ready_pointer (X,Y), ready_caption (the active window's caption),
# ready_focus (the focused window's class) and ready_place (the active
# window's LEFT,TOP,RIGHT,BOTTOM on the screen).
read_ready() {
  local line rest
  line=$(tail -n 1 "$QUILLA_READY_LOG" 2>/dev/null) || true
  rest=${line#*$'\t'}
  ready_pointer=${rest%%$'\t'*}
  rest=${rest#*$'\t'}
  ready_caption=${rest%%$'\t'*}
  rest=${rest#*$'\t'}
  ready_focus=${rest%%$'\t'*}
  ready_place=${rest#*$'\t'}
  [ "$ready_place" != "$rest" ] || ready_place=""
}

# Waits until the program has taken every key and click sent so far and
# waits for more: the pointer is moved to a spot of the program's window
# other than the last one (its bottom-right corner, where nothing is
# clicked), and the program notes that spot only once the input sent before
# it has been handled and what it changed drawn.
park=0
settle() {
  local end=$((SECONDS + wait_limit)) x y
  while :; do
    window_geometry || fail "the window did not answer its geometry"
    park=$((1 - park))
    x=$((WIDTH - 2 - park))
    y=$((HEIGHT - 2))
    xdotool mousemove --window "$win" "$x" "$y" 2>/dev/null || true
    # Moved again every few seconds, in case the window was replaced under
    # the pointer.
    for _ in $(seq 50); do
      read_ready
      [ "$ready_pointer" = "$x,$y" ] && return 0
      kill -0 "$app" 2>/dev/null || fail "the program ended while it was waited for"
      sleep 0.1
    done
    [ "$SECONDS" -lt "$end" ] ||
      fail "the program did not take the input sent (last noted: $(tail -n 1 "$QUILLA_READY_LOG" 2>/dev/null))"
  done
}

# A left click at X,Y of the program's screen: the pointer is moved there
# and the program has taken the move (what lights up under it included)
# before the button goes down; then everything the click brings is handled.
# press_at leaves out the last step, for a click that ends the program.
press_at() {
  local x=$1 y=$2
  window_geometry || fail "the window did not answer its geometry"
  xdotool mousemove --window "$win" "$x" "$y" 2>/dev/null || fail "could not move the pointer to $x,$y"
  pointed() {
    read_ready
    [ "$ready_pointer" = "$x,$y" ]
  }
  wait_for pointed || fail "the program did not take the pointer's move to $x,$y"
  xdotool click 1
}
click() {
  press_at "$1" "$2"
  settle
}

# Waits until the active window's caption matches the pattern (an extended
# regular expression), and the focused window's class the second one when
# given, with all input sent handled: the window that takes the next keys is
# the one expected, made and waiting.
await_window() {
  local pattern=$1 focus=${2:-} end=$((SECONDS + wait_limit))
  while :; do
    settle
    [[ $ready_caption =~ $pattern ]] && [[ $ready_focus =~ $focus ]] && return 0
    [ "$SECONDS" -lt "$end" ] ||
      fail "no window '$pattern' (the active window is '$ready_caption', the focus in '$ready_focus')"
    sleep 0.2
  done
}

# A plain X server of 1024 x 768 and a scratch home folder, its desktop and
# menu folders set through XDG, for the installer.
start_installer_home() {
  start_xvfb "" 1024x768
  export HOME="$work/home" XDG_DESKTOP_DIR="$work/home/Desktop" XDG_DATA_HOME="$work/home/.local/share"
  export XDG_CONFIG_HOME="$work/home/.config"
  mkdir -p "$XDG_DESKTOP_DIR"
}
# Starts the installer given on it, with its output in $work/quilla.log, and
# waits for its first page. Each page of the wizard has a caption of its
# own; the first one takes keys once the environment scan has ended and
# given the focus to Next.
start_installer() {
  unset QUILLA_DISPLAY
  # Run as root its folder page starts in the programs folder: the home
  # folder (root's own, in this check's folder) stands for it here.
  QUILLA_PROGRAM_FILES=$HOME "$1" >"$work/quilla.log" 2>&1 &
  app=$!
  win_class='^QuillaInstall$'
  wait_win || fail "no installer window"
  await_window '^欢迎使用' '^TBitBtn$'
}
# From the installer's first page to its install-type page: the licence
# agreed to by a click at its point of the screen (the program's window
# shows the whole screen, the wizard centred on it), the other pages passed
# with Next.
installer_to_type_page() {
  send key alt+n
  await_window '^软件许可协议$'
  click 370 531      # "我同意以上协议"
  send key alt+n
  await_window '^相关注意信息$'
  send key alt+n
  await_window '^选择安装类型$'
}
# On from there to the folder page.
installer_to_folder_page() {
  installer_to_type_page
  send key alt+n
  await_window '^选择安装路径$'
}

# Starts the copied program on the X server, its screen sized by the display,
# with its output in $work/quilla.log; $1 names the check in its messages.
start_quilla() {
  check=$1
  unset QUILLA_DISPLAY QUILLA_SCREEN
  "$work/q/Quilla" >"$work/quilla.log" 2>&1 &
  app=$!
}
check=${check:-xvfb}
# A failure: the program's output and its last states, and with
# QUILLA_XVFB_KEEP naming a folder, the scratch folder with a dump of the
# screen kept there.
fail() {
  echo "$check: $*"
  if [ -n "${app:-}" ] && ! kill -0 "$app" 2>/dev/null; then
    echo "$check: the program is no longer running"
  fi
  cat "$work/quilla.log" 2>/dev/null || true
  echo "last states noted:"
  tail -n 8 "$QUILLA_READY_LOG" 2>/dev/null || true
  if [ -n "${QUILLA_XVFB_KEEP:-}" ]; then
    dump failed 2>/dev/null || true
    mkdir -p "$QUILLA_XVFB_KEEP" && cp -r "$work" "$QUILLA_XVFB_KEEP/" && echo "kept in $QUILLA_XVFB_KEEP"
  fi
  exit 1
}
# A dump of the whole X screen, and a question to the copied database.
dump() { xwd -root -silent -display "$display" >"$work/$1.xwd"; }
db() { sqlite3 "$work/q/DataBase/ZTHVKCDB.dat" "$1"; }
# A status as wait gives it, in words: "status N", or "signal NAME" for a
# program a signal ended.
ending() {
  local rc=$1
  if [ "$rc" -gt 128 ]; then
    echo "signal $(kill -l $((rc - 128)) 2>/dev/null || echo $((rc - 128)))"
  else
    echo "status $rc"
  fi
}
# Waits for the program to end and checks how it ended: with the status
# given (0 when none is: it closed, or took the end of the session it was
# sent, normally), or as 128 + the signal the check sent to end it. Any other
# ending fails the check: a program that aborts or crashes on its way out,
# or whose sanitizer found a fault or a leak there, ends otherwise.
ended() { ! kill -0 "$app" 2>/dev/null; }
await_end() {
  local expected=${1:-0} rc=0
  wait_for ended || fail "the program did not end"
  wait "$app" 2>/dev/null || rc=$?
  app=""
  [ "$rc" = "$expected" ] || fail "the program ended with $(ending "$rc"), not with $(ending "$expected")"
}

# The captions of the program's windows that the checks wait for.
login_window='^Harvo系统登陆$'
main_window='^Quilla管理软件'
message_box='^提示$'
warning_box='^警告$'
remark_window='^项目备注$'
settings_window='^快餐系统设置$'
dish_window='^菜品信息\[增加\]$'

# Logs in as Admin (the login dialog has the operator id filled in; the
# password follows it) and waits for the main window, made and waiting.
login() {
  await_window "$login_window"
  send key Tab
  send type --delay 40 583160
  send key F5
  await_window "$main_window"
}

# At the cashier window with an order on screen: F5 to the checkout, F5 to
# settle, Yes to the question; the box "结账成功，准备打印账单！" is then up,
# waiting for its Return.
settle_by_keys() {
  send key F5
  await_window '结账'
  send key F5
  await_window "$message_box"
  send key y
  await_window "$message_box"
}
