#!/usr/bin/env bash
# The end-to-end test: flip in a real X server (Xvfb), driven by real input events.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec timeout 300 xvfb-run -a -s "-screen 0 1024x768x24" "$here/drive.sh" "$@"
