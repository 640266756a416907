#!/usr/bin/env bash
# Installs into a temporary prefix: exactly the program, its menu entry and its icons,
# and the menu entry is valid.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
expected="bin/flip
share/applications/flip.desktop
share/icons/hicolor/16x16/apps/flip.png
share/icons/hicolor/32x32/apps/flip.png"
actual=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
if [ "$actual" != "$expected" ]; then
  echo "install: unexpected files:"; echo "$actual"; exit 1
fi
desktop-file-validate "$prefix/share/applications/flip.desktop"
[ -x "$prefix/bin/flip" ] || { echo "install: bin/flip is not executable"; exit 1; }
echo "install: passed"
