#!/usr/bin/env bash
# The end-to-end test: flip in a real X server (Xvfb) under a real window manager
# (openbox), then under a real Wayland compositor (weston), driven by real input events.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
flip=$1
out=$2
mkdir -p "$out/x11" "$out/wayland"
# Each X server search starts at a number of its own: two xvfb-run -a started together
# (this test and the package test under ctest -j) can otherwise both take the first free one.
timeout 200 xvfb-run -a -n 110 -s "-screen 0 1024x768x24" "$here/drive.sh" "$flip" "$out/x11"
timeout 150 xvfb-run -a -n 130 -s "-screen 0 1280x1024x24" "$here/drive-wayland.sh" "$flip" "$out/wayland"
