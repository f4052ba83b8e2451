#!/usr/bin/env bash
# Checks out orders of a random length, with a random number of copies, in
# the staged program on a 1024x768 plain X server, through keys, while its
# receipt printer is a network printer that takes bytes no faster than it
# prints: 480 a second (a 58 mm printer) through a 4 KB buffer, which shows
# the program nothing taken for seconds at a time. Every receipt prints
# once, all its copies, with one pulse on each drawer pin; nothing is asked;
# the cashier window says it is printing while the printer takes it.
# QUILLA_XVFB_SEED repeats a run (its seed is printed).
# Usage: scripts/xvfb-slow-printer.sh <staged installation folder>
set -euo pipefail
stage=${1:?usage: xvfb-slow-printer.sh <stage folder>}
for tool in Xvfb xdotool python3 sqlite3; do
  command -v "$tool" >/dev/null || { echo "xvfb-slow-printer: $tool is not installed"; exit 77; }
done

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb-lib.sh
. "$here/xvfb-lib.sh"
start_xvfb "$stage" 1024x768
check=xvfb-slow-printer
seed=${QUILLA_XVFB_SEED:-$((RANDOM * 32768 + RANDOM))}
echo "$check: seed $seed"
RANDOM=$seed

# The printer: one connection after another; it reads 48 bytes each tenth
# of a second, answers each status request ready as it comes to it, marks
# the start of each job in taking.N and writes what it printed of the job
# (requests taken out) to job.N once the program hangs up.
python3 - "$work" <<'EOF' &
import os, socket, sys, time
work = sys.argv[1]
request = b"\x10\x04\x01\x10\x04\x02\x10\x04\x04"
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
server.bind(("127.0.0.1", 0))
server.listen(4)
with open(work + "/printer.port", "w") as f:
    f.write(str(server.getsockname()[1]))
job = 0
while True:
    conn, _ = server.accept()
    job += 1
    printed = b""
    pending = b""
    marked = False
    while True:
        data = conn.recv(48)
        if not data:
            break
        pending += data
        while request in pending:
            at = pending.index(request)
            printed += pending[:at]
            pending = pending[at + len(request):]
            conn.sendall(b"\x12\x12\x12")
        keep = min(len(pending), len(request) - 1)
        printed += pending[:len(pending) - keep]
        pending = pending[len(pending) - keep:]
        if printed and not marked:
            open("%s/taking.%d" % (work, job), "w").close()
            marked = True
        time.sleep(len(data) / 480)
    conn.close()
    with open("%s/job.%d.part" % (work, job), "wb") as f:
        f.write(printed + pending)
    # Whole before it is seen.
    os.rename("%s/job.%d.part" % (work, job), "%s/job.%d" % (work, job))
EOF
printer=$!
trap 'kill "$printer" 2>/dev/null || true; cleanup' EXIT
have_port() { [ -s "$work/printer.port" ]; }
wait_for have_port || fail "the network printer did not start"
ini="$work/q/LibaryDir/ZTPrintIF.ini"
sed -i "s|^USB=.*|USB=tcp:127.0.0.1:$(cat "$work/printer.port")|" "$ini"
copies=$((4 + RANDOM % 4))
before=$(db "select count(*) from OrderInfo where OrderState = '结账'")
db "update SysConfigure set StartupFrontPrinter = 1, PrinterIF = 'USB', PrintNum = $copies, AutoOpenMoneyBox = 1, AutoCutPaper = 1"

start_quilla xvfb-slow-printer
wait_win || fail "no program window"
login

codes=(01001 01002 01003 01004 02001 02006 02015)
for order in 1 2; do
  dishes=$((2 + RANDOM % 6))
  for _ in $(seq "$dishes"); do
    send type --delay 40 "${codes[RANDOM % ${#codes[@]}]}"
    send key Return
    settle
  done
  # Settled; Return on "结账成功，准备打印账单！" prints the receipt. The
  # status at open and the job go on one connection, one for each receipt:
  # the order's job is job number $order.
  settle_by_keys
  send key Return
  taking() { [ -f "$work/taking.$order" ]; }
  wait_for taking || fail "order $order: the printer got no receipt"
  # A look at the screen once the notice is due (after half a second).
  sleep 1.5
  dump "printing_$order"
  done_job() { [ -f "$work/job.$order" ]; }
  wait_for done_job || fail "order $order: the receipt's connection did not end"
  settle
  [[ $ready_caption =~ $main_window ]] ||
    fail "order $order: after the receipt the active window is '$ready_caption', not the cashier window (asked whether to print again?)"
  # What came out: every copy once, each drawer pin pulsed once.
  python3 - "$work/job.$order" "$copies" "$order" <<'EOF' || fail "order $order: the receipt did not print as asked"
import sys
data = open(sys.argv[1], "rb").read()
copies, order = int(sys.argv[2]), sys.argv[3]
got = data.count("订单编号".encode("gbk"))
pin2 = data.count(b"\x1bp\x00")
pin5 = data.count(b"\x1bp\x01")
print("order %s: %d bytes, %d copies of %d, drawer pulses %d and %d" % (order, len(data), got, copies, pin2, pin5))
sys.exit(0 if got == copies and pin2 == 1 and pin5 == 1 else 1)
EOF
done
extra() { compgen -G "$work/job.3" >/dev/null; }
! extra || fail "a receipt was sent again"

send key alt+F4
await_window "$message_box"
send key Return
await_end
settled=$(($(db "select count(*) from OrderInfo where OrderState = '结账'") - before))
[ "$settled" = 2 ] || fail "$settled orders were stored settled, not two"
echo "$check: passed"
