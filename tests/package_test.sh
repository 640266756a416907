#!/usr/bin/env bash
# Builds the Debian package, checks its name, Depends and files, unpacks it into a
# temporary root and starts the unpacked flip as its menu entry does, with two files as
# a file manager's "Open With" hands them over, in a real X server: one forward flip
# must change both files.
set -euo pipefail

if [ "${1:-}" = --in-x-server ]; then
  shift
  root=$1 work=$2
  fail() { echo "package: $*" >&2; exit 1; }
  pattern() { printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\.*^$+?(){}|]/\\&/g')"; }
  window() {
    for _ in $(seq 1 100); do
      id=$(xdotool search --onlyvisible --name "$(pattern "$1")" 2>/dev/null | tail -1 || true)
      [ -n "$id" ] && { echo "$id"; return 0; }
      sleep 0.1
    done
    fail "the window \"$1\" did not appear"
  }
  focus() { timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; sleep 0.2; }
  # The main dialog is 320 x 200 dialog units; a control is clicked at its centre.
  click_control() {
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove $((X + (2 * $1 + $3) * WIDTH / 640)) $((Y + (2 * $2 + $4) * HEIGHT / 400)) click 1
    sleep 0.3
  }
  for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

  files=("$work/files/一 号.bin" "$work/files/two.txt")
  printf 'ABC' > "${files[0]}"; printf 'abc' > "${files[1]}"
  # The menu entry's command line, with %F standing for the files, found on the PATH.
  read -ra words <<<"$(sed -n 's/^Exec=//p' "$root/usr/share/applications/flip.desktop")"
  command=()
  for word in "${words[@]}"; do
    if [ "$word" = %F ]; then command+=("${files[@]}"); else command+=("$word"); fi
  done
  export PATH="$root/usr/bin:$PATH" HOME=$work/home XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/home
  [ "$(command -v "${command[0]}")" = "$root/usr/bin/flip" ] || fail "the menu entry does not start the installed flip"
  cd "$work"
  "${command[@]}" 2> "$work/flip.stderr" &
  pid=$!
  trap 'kill $pid 2>/dev/null || true' EXIT

  main=$(window "ZarvoEx  最终+0.4版")
  focus "$main"
  click_control 80 89 60 15
  xdotool type --delay 20 5
  click_control 30 114 65 14
  box=$(window flip); focus "$box"; xdotool key Return
  [ "$(cat "${files[0]}")" = FGH ] && [ "$(cat "${files[1]}")" = fgh ] || fail "the files given on the command line were not flipped"
  focus "$main"; xdotool key Escape
  for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  trap - EXIT
  wait $pid || fail "flip ended with status $?: $(cat "$work/flip.stderr")"
  exit 0
fi

build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb=$work/out/flip_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$work/out")"

# The libraries come from dpkg-shlibdeps; the fonts and texts flip loads by name are added.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libxxhash0 \
               fonts-arphic-uming fonts-wqy-microhei qt6-translations-l10n; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
# Everything apt would have to bring is known to it.
apt-get -s -q --no-install-recommends install "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt cannot install the package"; }

# Exactly what an install under /usr puts there.
cmake --install "$build" --prefix "$work/expected/usr" >/dev/null
expected=$(cd "$work/expected" && find . -type f | sort)
dpkg -x "$deb" "$work/root"
actual=$(cd "$work/root" && find . -type f | sort)
[ "$actual" = "$expected" ] || fail "the package holds"$'\n'"$actual"$'\n'"instead of"$'\n'"$expected"
desktop-file-validate "$work/root/usr/share/applications/flip.desktop"

mkdir -p "$work/files" "$work/home" "$work/state" && chmod 700 "$work/home"
# Its own first display number, apart from the end-to-end test's (see tests/e2e/run.sh).
timeout 120 xvfb-run -a -n 150 -s "-screen 0 1024x768x24" "$0" --in-x-server "$work/root" "$work"
echo "package: passed"
