#!/usr/bin/env bash
# The end-to-end test: flip in a real X server (Xvfb) under a real window manager
# (openbox), then under a real Wayland compositor (weston), driven by real input events.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
flip=$1
out=$2
mkdir -p "$out/x11" "$out/wayland"
timeout 200 xvfb-run -a -s "-screen 0 1024x768x24" "$here/drive.sh" "$flip" "$out/x11"
timeout 150 xvfb-run -a -s "-screen 0 1280x1024x24" "$here/drive-wayland.sh" "$flip" "$out/wayland"
