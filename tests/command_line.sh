#!/usr/bin/env bash
# The real program's command line, with a display (Qt's offscreen platform) and without
# one (no QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY): what it prints, where, and the
# status it ends with. A row whose status is "runs" must still be running after a while,
# having printed nothing: it went on to the dialog.
set -euo pipefail
flip=$(realpath "$1")
usage=$(realpath "$2")
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/files"
chmod 700 "$work/home"
: > "$work/files/--help"
export HOME=$work/home XDG_STATE_HOME=$work/home/state XDG_RUNTIME_DIR=$work/home
cd "$work/files"

unknown() {
  printf 'flip: 未知选项 "%s" / unknown option "%s"\n用 flip --help 查看用法 / Try "flip --help".\n' "$1" "$1"
}
no_display='flip: 没有可用的显示(DISPLAY 和 WAYLAND_DISPLAY 都未设置) / no display to show windows on (DISPLAY and WAYLAND_DISPLAY are both unset)'

failures=0
# check NAME DISPLAY STATUS STDOUT STDERR -- ARGUMENTS...
check() {
  local name=$1 display=$2 want_status=$3 want_out=$4 want_err=$5 status
  shift 6
  local -a environment=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
  [ "$display" = with ] && environment+=(QT_QPA_PLATFORM=offscreen)
  if [ "$want_status" = runs ]; then
    status=0; timeout 3 "${environment[@]}" "$flip" "$@" > "$work/out" 2> "$work/err" || status=$?
    [ "$status" = 124 ] && status=runs
  else
    status=0; "${environment[@]}" "$flip" "$@" > "$work/out" 2> "$work/err" || status=$?
  fi
  local out err
  out=$(cat "$work/out"; echo .); err=$(cat "$work/err"; echo .)
  if [ "$status" != "$want_status" ] || [ "$out" != "$want_out." ] || [ "$err" != "$want_err." ]; then
    echo "command line: $name, $display a display: status $status (expected $want_status)"
    echo "  stdout: $(head -c 300 "$work/out")"
    echo "  stderr: $(head -c 300 "$work/err")"
    failures=$((failures + 1))
  fi
}

help=$(cat "$usage")$'\n'
for display in with without; do
  check "--help"                     $display 0 "$help" "" -- --help
  check "-h"                         $display 0 "$help" "" -- -h
  check "--help after a file"        $display 0 "$help" "" -- a.bin --help
  check "--version"                  $display 0 "flip $version"$'\n' "" -- --version
  check "Qt's options, then --version" $display 0 "flip $version"$'\n' "" -- -style fusion -platform offscreen --version
  check "an unknown long option"     $display 2 "" "$(unknown --frobnicate)"$'\n' -- --frobnicate
  check "an unknown short option"    $display 2 "" "$(unknown -x)"$'\n' -- a.bin -x
  check "an unknown option after a Qt option's value" $display 2 "" "$(unknown --nope)"$'\n' -- -style --help-me --nope
done
# After -- every argument is a path: the program starts to choose the file named --help.
check "-- --help"                    with 'runs' "" "" -- -- --help
check "-- --help"                    without 1 "" "$no_display"$'\n' -- -- --help
check "a file, no display"           without 1 "" "$no_display"$'\n' -- a.bin
# Qt's own -platform is taken: it gives the program somewhere to show its windows.
check "-platform offscreen"          without 'runs' "" "" -- -platform offscreen a.bin

# Printing into a full disk is a failure, not a success.
if [ -w /dev/full ]; then
  status=0; "$flip" --help > /dev/full 2>/dev/null || status=$?
  [ "$status" != 0 ] || { echo "command line: --help into a full disk ended with status 0"; failures=$((failures + 1)); }
fi
[ "$failures" = 0 ] && echo "command line: passed"
exit "$((failures > 0))"
