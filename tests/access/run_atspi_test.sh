#!/usr/bin/env bash
# The AT-SPI test: a private X server (Xvfb), a private D-Bus session bus (its
# accessibility bus started on demand by at-spi2-core), the peer program with Qt's
# xcb platform and accessibility on, and the pyatspi client. Exits 77 (skipped) with
# the reason when any of these cannot be had here.
set -u
PEER=$1
HERE=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $*"; exit 77; }
PY=/usr/bin/python3
command -v Xvfb >/dev/null || skip "Xvfb is not installed (Debian xvfb)"
command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed (Debian dbus)"
command -v xdotool >/dev/null || skip "xdotool is not installed"
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "the accessibility bus is not installed (Debian at-spi2-core)"
"$PY" -c 'import pyatspi' 2>/dev/null || skip "pyatspi is not installed (Debian python3-pyatspi)"
[ -x "$PEER" ] || skip "no peer program at $PEER"

WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

# The X server picks a free display and says which.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
PIDS+=($!)
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || skip "Xvfb did not start: $(tail -1 "$WORK/xvfb.log")"
export DISPLAY=":$(head -1 "$WORK/display")"

dbus-daemon --session --fork --print-address=4 --print-pid=5 4>"$WORK/bus" 5>"$WORK/buspid" 2>"$WORK/dbus.log" \
  || skip "the D-Bus session bus did not start: $(tail -1 "$WORK/dbus.log")"
PIDS+=($(cat "$WORK/buspid"))
export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$WORK/bus")
export NO_AT_BRIDGE=0 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 QT_QPA_PLATFORM=xcb
# The accessibility bus (at-spi-bus-launcher and the registry) is activated by the first client.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$WORK/a11y.log" 2>&1 &
PIDS+=($!)
sleep 0.5

mkfifo "$WORK/in"
"$PEER" <"$WORK/in" >"$WORK/peer.log" 2>&1 &
PIDS+=($!)
exec 6>"$WORK/in"

timeout 60 "$PY" "$HERE/atspi_client.py"
rc=$?
exec 6>&-
[ $rc -eq 124 ] && { echo "FAIL: the client timed out"; cat "$WORK/peer.log"; exit 1; }
[ $rc -ne 0 ] && cat "$WORK/peer.log"
exit $rc
