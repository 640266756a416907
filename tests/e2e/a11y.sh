#!/usr/bin/env bash
# What a screen reader reads of flip: the real program in a real X server (Xvfb) under
# openbox, on a session bus with the AT-SPI bus, read and worked through the AT-SPI tree
# by a11y_tree.py as a reader such as Orca does. Skips (status 77) where the AT-SPI bus
# cannot start.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
flip=$(realpath "$1")
out=$(realpath -m "$2")
skip() { echo "a11y: skipped: $*"; exit 77; }

# First the X server and the session bus, then this script again inside them.
if [ "${FLIP_A11Y_INSIDE:-}" != 1 ]; then
  for tool in xvfb-run dbus-run-session openbox xdotool; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
  [ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi-bus-launcher (at-spi2-core) is not installed"
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "pyatspi (python3-pyatspi) is not installed"
  mkdir -p "$out"
  # Its own X server search start: the e2e test uses 110 and 130.
  FLIP_A11Y_INSIDE=1 exec timeout 100 xvfb-run -a -n 150 -s "-screen 0 1024x768x24" \
    dbus-run-session -- "$0" "$flip" "$out"
fi

work=$out/work
rm -rf "$work" "$out/tree.txt" "$out"/*.log && mkdir -p "$work/home" "$work/state" "$work/files" "$work/bin"
chmod 700 "$work/home"
export HOME=$work/home XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/home
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT

fail() {
  echo "a11y: $*" >&2
  echo "a11y: flip printed:" >&2
  cat "$out/flip.log" >&2 2>/dev/null || true
  exit 1
}

for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# The AT-SPI bus, started by the session bus when first asked for, as a desktop session
# does for a screen reader.
bus=$(dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>&1) ||
  skip "the AT-SPI bus did not start: $bus"

openbox > "$out/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done

# The mail program the link hands its address to: it notes what it was given.
printf '#!/bin/sh\nprintf "%%s\\n" "$1" > "%s/opened"\n' "$work" > "$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"

printf 'hello flip' > "$work/files/one.txt"
cd "$work/files"
PATH=$work/bin:$PATH QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$flip" "$work/files/one.txt" > "$out/flip.log" 2>&1 &
pids+=($!)

/usr/bin/python3 "$here/a11y_tree.py" "$work" "$work/files/one.txt" "$out/tree.txt" || fail "the tree did not read as expected"
[ "$(od -An -tx1 "$work/files/one.txt" | tr -d ' \n')" = "6d6a717174256b716e75" ] ||
  fail "one.txt was not flipped forward 5 rounds by the run started through the reader"
cat "$out/tree.txt"
rm -rf "$work"
