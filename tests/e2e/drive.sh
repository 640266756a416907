#!/usr/bin/env bash
# Drives flip as a person does, inside an X server that run.sh provides, under a real
# window manager (openbox): clicks at the controls' places, typing, Enter and Esc, and
# attempts to maximise every window. Every wait is bounded; a window that does not
# appear fails the test with a message saying which.
set -euo pipefail

flip=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$out/work
# Only what this test makes is cleared: the folder it is given may hold other things.
rm -rf "$work" "$out"/*.png "$out/flip.stderr" && mkdir -p "$work/home" "$work/state" "$work/files/in here"
export HOME=$work/home XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/home
chmod 700 "$work/home"

# A failure leaves what the screen showed, the windows that were up and what flip printed.
fail() {
  echo "e2e: $*" >&2
  capture "$out/failure.png" 2>/dev/null || echo "e2e: no picture of the screen could be taken" >&2
  echo "e2e: visible windows:" >&2
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    echo "  $id \"$(xdotool getwindowname "$id" 2>/dev/null)\"" >&2
  done
  echo "e2e: flip printed:" >&2
  cat "$out/flip.stderr" >&2 2>/dev/null || true
  echo "e2e: the screen is in $out/failure.png" >&2
  exit 1
}

# Waits for a window with this exact title; prints its id.
# xdotool matches titles as regular expressions.
pattern() { printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\.*^$+?(){}|]/\\&/g')"; }

window() {
  local title=$1 id=""
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "$(pattern "$title")" 2>/dev/null | tail -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  fail "the window \"$title\" did not appear"
}

gone() {
  local title=$1
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name "$(pattern "$title")" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the window \"$title\" did not close"
}

# The root window, as screen captures and screen sharing read it.
capture() { xwd -root -silent | convert xwd:- "$1"; }

# A window is painted a moment after it appears: a picture of one colour is taken again.
shot() {
  for _ in $(seq 1 20); do
    capture "$out/$1.png"
    [ "$(convert "$out/$1.png" -format '%[fx:standard_deviation > 0.01]' info:)" = 1 ] && return 0
    sleep 0.1
  done
  fail "the picture $1 shows nothing"
}

# Where a window's client area is on the screen: X Y WIDTH HEIGHT.
place() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /^  Width/{w=$2} /^  Height/{h=$2} END{print x, y, w, h}'
}

# The main dialog is 320 x 200 dialog units; a control is clicked at its centre.
click_control() {
  local x=$1 y=$2 w=$3 h=$4 X Y WIDTH HEIGHT
  read -r X Y WIDTH HEIGHT < <(place "$main")
  local px=$((X + (2 * x + w) * WIDTH / 640)) py=$((Y + (2 * y + h) * HEIGHT / 400))
  xdotool mousemove "$px" "$py" click 1
  sleep 0.3
}

# A window wholly covered by a black box in a capture of the root window shows nothing.
shows_in_captures() {
  local X Y WIDTH HEIGHT
  read -r X Y WIDTH HEIGHT < <(place "$1")
  [ "$(python3 "$here/picture.py" plain "$out/$2.png" $((X + 4)) $((Y + 4)) $((WIDTH - 8)) $((HEIGHT - 8)))" = 0 ] ||
    fail "the window \"$(xdotool getwindowname "$1")\" is one flat colour in a capture of the screen"
}

# Openbox draws its title bar 20 pixels high over the client area, with the maximise
# button 26 pixels from its right end. A fixed-size window must stay as it is, and the
# program must live on.
try_to_maximise() {
  local id=$1 before after X Y WIDTH HEIGHT
  before=$(place "$id")
  read -r X Y WIDTH HEIGHT <<<"$before"
  xdotool mousemove $((X + WIDTH / 3)) $((Y - 10)) click --repeat 2 --delay 80 1; sleep 0.5
  xdotool mousemove $((X + WIDTH - 26)) $((Y - 10)) click 1; sleep 0.5
  kill -0 $pid 2>/dev/null || fail "the program ended on an attempt to maximise \"$(xdotool getwindowname "$id")\""
  after=$(place "$id")
  [ "$before" = "$after" ] || fail "\"$(xdotool getwindowname "$id")\" went from $before to $after on an attempt to maximise it"
  ! xprop -id "$id" _NET_WM_STATE | grep -q MAXIMIZED || fail "\"$(xdotool getwindowname "$id")\" is maximised"
}

# The Motif hints: functions then decorations, after the flags word.
motif_hints() { xprop -id "$1" _MOTIF_WM_HINTS | sed 's/.*= //'; }

focus() {
  timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null || timeout 5 xdotool windowfocus "$1" ||
    fail "could not give the window $1 the focus"
  sleep 0.2
}

# The files are in a folder below the one flip starts in, where its chooser opens.
chosen="$work/files/in here"
printf 'ABC\x00\xfe' > "$chosen/one.bin"
printf 'hello flip' > "$chosen/two.txt"
cp "$chosen/one.bin" "$work/one.orig"; cp "$chosen/two.txt" "$work/two.orig"

# The X server may still be getting ready for clients when this script starts; flip would
# fail to connect.
for _ in $(seq 1 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || fail "the X server $DISPLAY does not accept clients"

# A window manager that could not connect yet is started again.
openbox > "$out/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  kill -0 $wm 2>/dev/null || { openbox >> "$out/openbox.log" 2>&1 & wm=$!; }
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || fail "openbox did not start"

cd "$work/files"
"$flip" 2> "$out/flip.stderr" &
pid=$!
trap 'kill $pid $wm 2>/dev/null || true' EXIT

main=$(window "ZarvoEx  最终+0.4版")
focus "$main"
shot main-dialog

# The main dialog has a task-bar button of its own: an ordinary window, transient for
# nothing, that cannot be resized.
xprop -id "$main" WM_TRANSIENT_FOR | grep -q "not found" || fail "the main dialog is transient for another window"
xprop -id "$main" _NET_WM_WINDOW_TYPE | grep -q "= _NET_WM_WINDOW_TYPE_NORMAL$" || fail "the main dialog is not an ordinary window"
hints=$(xprop -id "$main" WM_NORMAL_HINTS)
smallest=$(sed -n 's/.*minimum size: //p' <<<"$hints"); largest=$(sed -n 's/.*maximum size: //p' <<<"$hints")
[ -n "$smallest" ] && [ "$smallest" = "$largest" ] || fail "the main dialog can be resized"
# No system menu: a title bar to move it by and nothing else to offer.
[ "$(motif_hints "$main")" = "0x3, 0x4, 0xa, 0x0, 0x0" ] || fail "the main dialog declares $(motif_hints "$main")"
try_to_maximise "$main"

# Choose the two files by typing into the real open-file dialog: their folder and Enter,
# then their names after the folder the name box keeps, and Enter.
click_control 32 41 49 14
chooser=$(window "选择要处理文件")
focus "$chooser"
xdotool type --delay 20 'in here'
xdotool key Return
sleep 0.5
shot chooser-folder-entered
xdotool type --delay 20 '"one.bin" "two.txt"'
shot chooser-names-typed
xdotool key Return
gone "选择要处理文件"
# Both are chosen: the run below flips both.

# Five rounds, then flip forward in the default mode.
click_control 80 89 60 15
xdotool type --delay 20 5
click_control 30 114 65 14
box=$(window flip)
shot message-box
shows_in_captures "$box" message-box
xprop -id "$box" WM_TRANSIENT_FOR | grep -qi "window id # $(printf 0x%x "$main")$" || fail "the message box is not transient for the main dialog"
try_to_maximise "$box"
focus "$box"; xdotool key Return; gone flip

expect_bytes() {
  local file=$1 want=$2
  [ "$(od -An -tx1 "$file" | tr -d ' \n')" = "$want" ] || fail "$file holds $(od -An -tx1 "$file" | tr -d ' \n'), expected $want"
}
expect_bytes "$chosen/one.bin" "4647480503"
expect_bytes "$chosen/two.txt" "$(od -An -tx1 "$work/two.orig" | tr -d ' \n' | python3 -c 'import sys; h=sys.stdin.read().strip(); print("".join("%02x" % ((int(h[i:i+2],16)+5)%256) for i in range(0,len(h),2)))')"

# Flip backward: both files come back.
click_control 147 114 61 14
box=$(window flip); focus "$box"; xdotool key Return; gone flip
cmp -s "$chosen/one.bin" "$work/one.orig" || fail "one.bin did not come back"
cmp -s "$chosen/two.txt" "$work/two.orig" || fail "two.txt did not come back"

# The report: one block with the two lines of each run, newest first, in GB18030.
click_control 255 65 49 14
box=$(window flip); focus "$box"; xdotool key Return; gone flip
python3 - "$work/files/工作报告.txt" "$chosen" <<'PY' || fail "the report is not as expected"
import re, sys
data = open(sys.argv[1], 'rb').read().decode('gb18030')
d = sys.argv[2]
lines = [f'以内置默认方式{d}/two.txt被后翻了5圈', f'以内置默认方式{d}/one.bin被后翻了5圈',
         f'以内置默认方式{d}/two.txt被前翻了5圈', f'以内置默认方式{d}/one.bin被前翻了5圈']
pattern = r'\r\n\r\n\d\d/\d\d/\d\d \d\d:\d\d:\d\d ' + ''.join(r'\r\n' + re.escape(l) for l in lines) + r'\r\n\r\n'
sys.exit(0 if re.fullmatch(pattern, data) else 1)
PY

# The About dialog, closed with its default button.
click_control 255 89 50 14
about=$(window "关于Zarvo")
shot about-dialog
shows_in_captures "$about" about-dialog
xprop -id "$about" WM_TRANSIENT_FOR | grep -qi "window id # $(printf 0x%x "$main")$" || fail "the About dialog is not transient for the main dialog"
# A system menu with its close box, nothing more.
[ "$(motif_hints "$about")" = "0x3, 0x24, 0x1a, 0x0, 0x0" ] || fail "the About dialog declares $(motif_hints "$about")"
try_to_maximise "$about"
focus "$about"; xdotool key Return; gone "关于Zarvo"

# Esc ends the program with status 0.
focus "$main"; xdotool key Escape
for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "Esc did not end the program"
trap 'kill $wm 2>/dev/null || true' EXIT
wait $pid || fail "the program ended with status $?"
echo "e2e (X11, openbox): passed"
