#!/usr/bin/env bash
# Installs into a temporary prefix: exactly the program, its menu entry, its icons, its
# file manager items, its metainfo, manual pages and documents, and the menu entry is valid.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
expected="bin/flip
share/applications/flip.desktop
share/doc/flip/changelog.gz
share/doc/flip/copyright
share/file-manager/actions/flip.desktop
share/icons/hicolor/128x128/apps/flip.png
share/icons/hicolor/16x16/apps/flip.png
share/icons/hicolor/256x256/apps/flip.png
share/icons/hicolor/32x32/apps/flip.png
share/icons/hicolor/48x48/apps/flip.png
share/icons/hicolor/64x64/apps/flip.png
share/kio/servicemenus/flip.desktop
share/man/man1/flip.1.gz
share/man/zh_CN/man1/flip.1.gz
share/metainfo/com.example.flip.metainfo.xml
share/nemo/actions/flip.nemo_action"
actual=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
if [ "$actual" != "$expected" ]; then
  echo "install: unexpected files:"; echo "$actual"; exit 1
fi
desktop-file-validate "$prefix/share/applications/flip.desktop"
# A menu needs these to list and start it, and its search the keywords, which the
# validator does not ask for.
for key in 'Name=flip' 'Name\[zh_CN\]=.' 'Exec=flip %F$' 'Icon=flip' 'Categories=Utility;' \
           'Keywords=.' 'Keywords\[zh_CN\]=.'; do
  grep -q "^$key" "$prefix/share/applications/flip.desktop" ||
    { echo "install: flip.desktop lacks $key"; exit 1; }
done
# A PNG's width and height are the big-endian words at bytes 16 and 20.
for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/flip.png"
  [ "$(od -An -tx1 -N8 "$icon" | tr -d ' ')" = 89504e470d0a1a0a ] &&
    [ "$(od -An -tu4 --endian=big -j16 -N8 "$icon" | xargs)" = "$size $size" ] ||
    { echo "install: the ${size}x${size} icon is not a $size-pixel PNG"; exit 1; }
done
[ -x "$prefix/bin/flip" ] || { echo "install: bin/flip is not executable"; exit 1; }
echo "install: passed"
