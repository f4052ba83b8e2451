#!/usr/bin/env bash
# Checks out orders in the staged program on a 1024x768 plain X server while
# its receipt printer does not take the receipt, through keys: first with
# the printer's file one that opens but takes no bytes (/dev/full), then
# with a network printer on 127.0.0.1 whose connection opens but that reads
# nothing and never answers its status (a hung printer), then with one that
# answers its status and hangs up before the job. After each checkout the
# cashier is asked to print again: No gives up, and the program says the
# receipt was not printed; Yes prints the whole receipt once the network
# printer takes it, and nothing is asked after that.
# Usage: scripts/xvfb-printing.sh <staged installation folder>
set -euo pipefail
stage=${1:?usage: xvfb-printing.sh <stage folder>}
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "xvfb-printing: $tool is not installed"; exit 77; }
done

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb-lib.sh
. "$here/xvfb-lib.sh"
start_xvfb "$stage" 1024x768
check=xvfb-printing

# The hung printer: its connections open (the system takes them) but it
# never accepts them, reads nothing and answers nothing. The network
# printer: the first connection has its status asked, answers ready and
# hangs up; the next answers every status request and keeps the job,
# written to printed.bin when the program closes the connection.
python3 - "$work" <<'EOF' &
import socket, sys
work = sys.argv[1]
request = b"\x10\x04\x01\x10\x04\x02\x10\x04\x04"
hung = socket.socket()
hung.bind(("127.0.0.1", 0))
hung.listen(4)
with open(work + "/hung.port", "w") as f:
    f.write(str(hung.getsockname()[1]))
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(2)
server.settimeout(600)
with open(work + "/printer.port", "w") as f:
    f.write(str(server.getsockname()[1]))
for hang_up in (True, False):
    conn, _ = server.accept()
    conn.settimeout(60)
    got = b""
    while True:
        data = conn.recv(4096)
        if not data:
            break
        got += data
        while request in got:
            got = got.replace(request, b"", 1)
            conn.sendall(b"\x12\x12\x12")
            if hang_up:
                break
        if hang_up:
            break
    conn.close()
    if not hang_up:
        with open(work + "/printed.bin", "wb") as f:
            f.write(got)
EOF
printer=$!
trap 'kill "$printer" 2>/dev/null || true; cleanup' EXIT
have_port() { [ -s "$work/printer.port" ] && [ -s "$work/hung.port" ]; }
wait_for have_port || fail "the network printer did not start"
ini="$work/q/LibaryDir/ZTPrintIF.ini"

start_quilla xvfb-printing
wait_win || fail "no program window"
login

# A dish, F5 to the checkout, F5 to settle, Yes; Return on "结账成功，准备打印账单";
# then the question whether to print again.
checkout() {
  send type --delay 40 01001
  send key Return
  settle
  settle_by_keys
  dump "settled_$1"
  send key Return
  settle
  [[ $ready_caption =~ $message_box ]] || fail "after the checkout with $1 the cashier was not asked to print again"
  dump "asked_$1"
}

# The printer's file takes no bytes: asked; No, then told it was not printed.
sed -i 's|^USB=.*|USB=file:/dev/full|' "$ini"
checkout full
send key n
await_window "$message_box"
send key Return
await_window "$main_window"

# The network printer has hung: asked after its time limit; No, then told
# it was not printed.
sed -i "s|^USB=.*|USB=tcp:127.0.0.1:$(cat "$work/hung.port")|" "$ini"
checkout hung
send key n
await_window "$message_box"
dump told_hung
send key Return
await_window "$main_window"

# The network printer hangs up after its status: asked; Yes prints it whole.
sed -i "s|^USB=.*|USB=tcp:127.0.0.1:$(cat "$work/printer.port")|" "$ini"
checkout network
send key y
await_window "$main_window"
printed() { [ -f "$work/printed.bin" ]; }
wait_for printed || fail "the network printer did not get the receipt again"
copies=$(python3 -c 'import sys; print(open(sys.argv[1], "rb").read().count("Zelto".encode()))' "$work/printed.bin")
[ "$copies" = 1 ] || fail "the network printer got $copies receipts, not one"

send key alt+F4
await_window "$message_box"
send key Return
await_end
wait "$printer" 2>/dev/null || true
echo "xvfb-printing: passed"
