#!/usr/bin/env bash
# Drives flip under a real Wayland compositor: weston, on its X11 backend inside the X
# server that run.sh provides. Nothing tells a Wayland client's onlooker where windows
# are, so the test finds them in weston's own screenshots and clicks through the X
# window weston draws in.
set -euo pipefail

flip=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
picture() { python3 "$here/picture.py" "$@"; }
work=$out/work
rm -rf "$work" "$out"/*.png "$out"/*.log && mkdir -p "$work/home" "$work/shots"
chmod 700 "$work/home"
# The compositor's socket lives in the runtime folder, and a socket's path holds at most
# 108 bytes: a short private folder of its own, whatever the checkout's path.
runtime=$(mktemp -d /tmp/flip-e2e.XXXXXX)
trap 'rm -rf "$runtime"' EXIT
export HOME=$work/home XDG_STATE_HOME=$work/home/state XDG_RUNTIME_DIR=$runtime
socket=flip-e2e

fail() {
  echo "e2e (wayland): $*" >&2
  shot failure 2>/dev/null || true
  echo "e2e (wayland): flip printed:" >&2; cat "$out/flip.log" >&2 2>/dev/null || true
  echo "e2e (wayland): weston printed:" >&2; tail -20 "$out/weston.log" >&2 2>/dev/null || true
  exit 1
}

for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
# The output is smaller than the X screen, so that the pointer can leave it and come
# back: weston learns where the pointer is when it enters its window. A plain background,
# no panel and no fading of closed windows leave nothing on the screen but the program's
# open windows.
printf '[core]\nidle-time=0\n[shell]\nbackground-color=0xff203040\npanel-position=none\nclose-animation=none\n' > "$work/weston.ini"
weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman --width=1000 --height=700 \
  --socket=$socket --debug > "$out/weston.log" 2>&1 &
weston=$!
trap 'kill $flip_pid $weston 2>/dev/null || true; rm -rf "$runtime"' EXIT
flip_pid=
for _ in $(seq 1 100); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || fail "weston did not start"
export WAYLAND_DISPLAY=$socket

# A picture of the output, as weston itself takes it.
shot() {
  (cd "$work/shots" && rm -f wayland-screenshot-*.png && timeout 10 weston-screenshooter >/dev/null 2>&1)
  mv "$work/shots"/wayland-screenshot-*.png "$out/$1.png"
}

click() {
  local x=$1 y=$2 repeat=${3:-1}
  xdotool mousemove 1200 900; sleep 0.1; xdotool mousemove "$x" "$y"; sleep 0.2
  xdotool click --repeat "$repeat" --delay 80 1; sleep 0.3
}

alive() { kill -0 "$flip_pid" 2>/dev/null || fail "flip ended $1"; }

# The main dialog: its client area is the one patch of the dialog colour on the screen.
main_dialog() {
  local box
  for _ in $(seq 1 50); do
    shot main-probe
    box=$(picture dialog "$out/main-probe.png" || true)
    [ -n "$box" ] && { rm -f "$out/main-probe.png"; echo "$box"; return 0; }
    sleep 0.2
  done
  fail "the main dialog did not appear"
}

# The toolkit's own title bar on weston: 30 pixels over the client area, 3 beside it,
# the maximise control 36 pixels from its right end.
maximise_by_hand() {
  local left=$1 top=$2 right=$3 what=$4
  click $((right - 36)) $((top + 15))
  sleep 0.8; alive "when its maximise control was clicked ($what)"
  click $((left + 90)) $((top + 15)) 2
  sleep 0.8; alive "when its title bar was double-clicked ($what)"
}

# Opens a window with a click on the main dialog and prints where its title bar is:
# left top right. Weston places a new window anywhere; where its title bar lies on the
# main dialog's, grey on the same grey, no picture can tell where it begins, so such a
# window is closed and opened again.
open_window() {
  local x=$1 y=$2 name=$3 found
  for _ in 1 2 3 4 5 6; do
    shot "before-$name"
    click "$x" "$y"
    sleep 1; shot "wayland-$name"
    found=$(picture appeared "$out/before-$name.png" "$out/wayland-$name.png") || fail "the $name did not appear"
    read -r left top right <<<"$found"
    if ((top > y1 - 70 && top < y1 + 5 && left >= x1 - 3 && right <= x2 + 4)); then
      xdotool key Escape; sleep 0.8; alive "when the $name closed"
      continue
    fi
    echo "$found"
    return 0
  done
  fail "the $name kept opening over the main dialog's title bar"
}

printf 'ABC' > "$work/one.bin"
cd "$work"
QT_QPA_PLATFORM=wayland "$flip" > "$out/flip.log" 2>&1 &
flip_pid=$!

read -r x1 y1 x2 y2 < <(main_dialog)
[ $((x2 - x1 + 1))x$((y2 - y1 + 1)) = 480x300 ] || fail "the main dialog is $((x2 - x1 + 1))x$((y2 - y1 + 1)), not 480x300"
shot wayland-main-dialog

# Maximise as a person would: the title bar's control, a double-click on it, and the
# compositor's own keys for maximise and fullscreen. Each is refused or undone.
maximise_by_hand $((x1 - 3)) $((y1 - 30)) $((x2 + 4)) "main dialog"
click $((x1 + 4)) $((y1 + 4))
for keys in super+shift+m super+shift+f; do
  xdotool key $keys; sleep 1.2; alive "on $keys"
done
read -r a1 b1 a2 b2 < <(main_dialog)
[ $((a2 - a1))x$((b2 - b1)) = $((x2 - x1))x$((y2 - y1)) ] || fail "the main dialog changed its size to $((a2 - a1 + 1))x$((b2 - b1 + 1))"
x1=$a1 y1=$b1 x2=$a2 y2=$b2

# About: over its link the link is red; straight out of the dialog it is blue again.
read -r left top right < <(open_window $((x1 + 420)) $((y1 + 144)) about-dialog)
link_x=$((left + 3 + 84)) link_y=$((top + 30 + 158))
# Entering a window is not a move over it: the pointer comes in, then moves.
xdotool mousemove 1200 900; sleep 0.1; xdotool mousemove $((link_x + 30)) $((link_y + 6)); sleep 0.2
xdotool mousemove $((link_x + 40)) $((link_y + 6)); sleep 0.6
shot link-hover
xdotool mousemove $((right + 150)) $((link_y + 6)); sleep 0.6
shot link-left
red=$(picture count "$out/link-hover.png" "$link_x" "$link_y" 131 13 255 0 0)
blue=$(picture count "$out/link-left.png" "$link_x" "$link_y" 131 13 0 0 255)
[ "$red" -gt 20 ] || fail "the link did not turn red under the pointer"
[ "$blue" -gt 20 ] || fail "the link stayed red after the pointer left the dialog"
! grep -q "grabbing the mouse" "$out/flip.log" || fail "a hover tried to grab the mouse"
maximise_by_hand "$left" "$top" "$right" "About"
shot after-about-maximise
read -r l2 t2 r2 < <(picture appeared "$out/before-about-dialog.png" "$out/after-about-maximise.png") ||
  fail "the About dialog went away"
[ $((r2 - l2)) = $((right - left)) ] || fail "the About dialog changed its width"
xdotool key Return; sleep 0.8; alive "when About closed"

# A message box: a run with nothing chosen says so.
read -r left top right < <(open_window $((x1 + 93)) $((y1 + 181)) message-box)
maximise_by_hand "$left" "$top" "$right" "message box"
xdotool key Return; sleep 0.8; alive "when the message box closed"

# Two files chosen as a person types them into the chooser: their folder and Enter, then
# their quoted names after the folder the name box keeps, and Enter. Five rounds forward
# flip both.
mkdir -p "$work/in here"
printf 'ABC' > "$work/in here/one.bin"; printf 'abc' > "$work/in here/two.txt"
click $((x1 + 85)) $((y1 + 72)); sleep 1.5; alive "when the chooser opened"
xdotool type --delay 20 'in here'; xdotool key Return; sleep 0.8
xdotool type --delay 20 '"one.bin" "two.txt"'; sleep 0.3
shot wayland-chooser
xdotool key Return; sleep 0.8; alive "when the chooser closed"
click $((x1 + 165)) $((y1 + 145)); xdotool type --delay 20 5
click $((x1 + 94)) $((y1 + 181)); sleep 1.5
shot wayland-flipped
xdotool key Return; sleep 0.8; alive "when the run's box closed"
[ "$(cat "$work/in here/one.bin")" = FGH ] || fail "one.bin holds \"$(cat "$work/in here/one.bin")\", not FGH"
[ "$(cat "$work/in here/two.txt")" = fgh ] || fail "two.txt holds \"$(cat "$work/in here/two.txt")\", not fgh"

# Esc ends the program with status 0, and the dialog came back unchanged before it.
read -r a1 b1 a2 b2 < <(main_dialog)
[ $((a2 - a1 + 1))x$((b2 - b1 + 1)) = 480x300 ] || fail "the main dialog is no longer 480x300"
click $((a1 + 4)) $((b1 + 4))
xdotool key Escape
for _ in $(seq 1 50); do kill -0 $flip_pid 2>/dev/null || break; sleep 0.1; done
kill -0 $flip_pid 2>/dev/null && fail "Esc did not end the program"
status=0; wait $flip_pid || status=$?
[ $status = 0 ] || fail "the program ended with status $status"

# At scale 2 the toolkit restores a window a little larger than it was, and larger again
# at each later configure (one comes with every change of the active window); the
# dialog keeps its size all the same.
QT_SCALE_FACTOR=2 QT_QPA_PLATFORM=wayland "$flip" >> "$out/flip.log" 2>&1 &
flip_pid=$!
read -r x1 y1 x2 y2 < <(main_dialog)
[ $((x2 - x1 + 1))x$((y2 - y1 + 1)) = 960x600 ] || fail "at scale 2 the main dialog is $((x2 - x1 + 1))x$((y2 - y1 + 1)), not 960x600"
click $((x1 + 4)) $((y1 + 4))
xdotool key super+shift+f; sleep 1.2; alive "on super+shift+f at scale 2"
click 2 2
click $((x1 + 4)) $((y1 + 4))
read -r a1 b1 a2 b2 < <(main_dialog)
[ $((a2 - a1 + 1))x$((b2 - b1 + 1)) = 960x600 ] || fail "at scale 2 the main dialog became $((a2 - a1 + 1))x$((b2 - b1 + 1)) after fullscreen"
kill $flip_pid; wait $flip_pid 2>/dev/null || true
rm -f "$out"/before-*.png "$out"/after-*.png "$out"/link-*.png
echo "e2e (wayland): passed"
