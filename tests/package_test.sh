#!/usr/bin/env bash
# Builds the Debian package and checks it as Debian's archive would (lintian), as a
# software centre would (its metainfo), and its name, Depends and files. Installed next to
# a file manager and an image viewer it must change no default application. Then, in a
# real X server, the unpacked flip is started as its menu entry does with two files, and
# from a real file manager's context menu with two others: each forward flip must change
# its files.
set -euo pipefail

if [ "${1:-}" = --in-x-server ]; then
  shift
  root=$1 work=$2
  route="flip started as its menu entry does"
  # What the programs said goes with a failure.
  fail() { echo "package, $route: $*" >&2; cat "$work/flip.stderr" "$work/pcmanfm-qt.log" 2>/dev/null >&2; exit 1; }
  pattern() { printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\.*^$+?(){}|]/\\&/g')"; }
  window() {
    for _ in $(seq 1 300); do
      id=$(xdotool search --onlyvisible --name "$(pattern "$1")" 2>/dev/null | tail -1 || true)
      [ -n "$id" ] && { echo "$id"; return 0; }
      sleep 0.1
    done
    fail "the window \"$1\" did not appear; the windows shown are:"$'\n'"$(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null)"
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

  # Flips what the main dialog holds forward 5 rounds, then closes it.
  flip_forward() {
    main=$(window "ZarvoEx  最终+0.4版")
    focus "$main"
    click_control 80 89 60 15
    xdotool type --delay 20 5
    click_control 30 114 65 14
    box=$(window flip); focus "$box"; xdotool key Return
    focus "$main"; xdotool key Escape
  }
  flip_forward
  [ "$(cat "${files[0]}")" = FGH ] && [ "$(cat "${files[1]}")" = fgh ] || fail "the files given on the command line were not flipped"
  for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  trap - EXIT
  wait $pid || fail "flip ended with status $?"

  # pcmanfm-qt reads the package's item for its context menu from the data folders. Both
  # files are selected and right-clicked; the item is the third from the menu's end, above
  # "Compress" and "Properties".
  route="flip started from pcmanfm-qt's context menu"
  folder=$work/fm
  printf 'ABC' > "$folder/a.txt"; printf 'abc' > "$folder/b.png"
  # GIO's local file system alone: the gvfs daemons and volume monitors it would start on
  # this bare session bus ask the system bus for disks, which can hold pcmanfm-qt's window
  # back on a busy machine (once, under the whole suite, past the wait below).
  GIO_USE_VFS=local GIO_USE_VOLUME_MONITOR=unix XDG_DATA_DIRS="$root/usr/share:/usr/share" \
    pcmanfm-qt "$folder" > "$work/pcmanfm-qt.log" 2>&1 &
  fm_pid=$!
  trap 'kill $fm_pid 2>/dev/null || true' EXIT
  fm=$(window fm)
  sleep 1  # the folder is read after the window shows
  eval "$(xdotool getwindowgeometry --shell "$fm")"
  # The first item of a new profile's icon view.
  xdotool mousemove $((X + 205)) $((Y + 160)) click 1; sleep 0.3
  xdotool key ctrl+a; sleep 0.3
  xdotool click 3
  # The menu, pcmanfm-qt's second window, takes the keys once it shows.
  menu_shown() { [ "$(xdotool search --onlyvisible --class pcmanfm-qt | grep -cvx "$fm")" -gt 0 ]; }
  for _ in $(seq 1 300); do menu_shown && break; sleep 0.1; done
  menu_shown || fail "the context menu did not open"
  xdotool key Up Up Up Return
  flip_forward
  [ "$(cat "$folder/a.txt")" = FGH ] && [ "$(cat "$folder/b.png")" = fgh ] ||
    fail "the file manager's item did not hand both files to flip"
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

# No error and no warning from Debian's own checker (README says what its infos are).
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian found errors or warnings"; }
metainfo=$work/root/usr/share/metainfo/com.example.flip.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log"; fail "the metainfo is not valid"; }
# What a software centre's catalogue makes of the package: flip, with its icon.
appstreamcli compose --no-net --origin=flip --result-root="$work/catalog" "$work/root" >"$work/compose.log" 2>&1 ||
  { cat "$work/compose.log"; fail "appstreamcli compose failed"; }
catalog=$(zcat "$work/catalog/usr/share/swcatalog/xml/flip.xml.gz")
grep -q '<id>com.example.flip</id>' <<<"$catalog" && grep -q '<icon type="cached"' <<<"$catalog" ||
  { cat "$work/compose.log"; fail "the catalogue lacks flip or its icon:"$'\n'"$catalog"; }

# Installing flip next to a file manager (Debian's own entry) and an image viewer changes no
# default application, as GLib (gio, file managers) and xdg-mime (xdg-open) choose them.
types=(inode/directory text/plain image/png application/pdf application/zip
       application/vnd.openxmlformats-officedocument.wordprocessingml.document video/mp4
       application/octet-stream)
add_desktop() {
  mkdir -p "$1/usr/share/applications"
  cp /usr/share/applications/pcmanfm-qt.desktop "$1/usr/share/applications/"
  printf '[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %%U\nMimeType=image/png;\n' \
    > "$1/usr/share/applications/viewer.desktop"
  ln -s /usr/share/mime "$1/usr/share/mime"
  update-desktop-database "$1/usr/share/applications"
}
# The default of each type as the entries under one root alone give it.
defaults() {
  for type in "${types[@]}"; do
    env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION XDG_DATA_DIRS="$1/usr/share" XDG_DATA_HOME="$work/none" \
        XDG_CONFIG_HOME="$work/none" XDG_CONFIG_DIRS="$work/none" PATH="$1/usr/bin:$PATH" \
      sh -c 'echo "$0: $(gio mime "$0" | head -1), xdg-mime: $(xdg-mime query default "$0")"' "$type"
  done
}
add_desktop "$work/before"
add_desktop "$work/root"
before=$(defaults "$work/before")
after=$(defaults "$work/root")
grep -q '^inode/directory: .*pcmanfm-qt.desktop.*xdg-mime: pcmanfm-qt.desktop$' <<<"$before" &&
  grep -q '^image/png: .*viewer.desktop.*xdg-mime: viewer.desktop$' <<<"$before" ||
  fail "the file manager and viewer are not the defaults they should be:"$'\n'"$before"
[ "$after" = "$before" ] || fail "installing flip changed defaults:"$'\n'"$after"$'\n'"instead of"$'\n'"$before"

mkdir -p "$work/files" "$work/fm" "$work/home" "$work/state" && chmod 700 "$work/home"
# Its own first display number, apart from the end-to-end test's (see tests/e2e/run.sh).
# pcmanfm-qt wants a session bus.
timeout 120 dbus-run-session -- xvfb-run -a -n 160 -s "-screen 0 1024x768x24" "$0" --in-x-server "$work/root" "$work"
echo "package: passed"
