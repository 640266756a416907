#!/usr/bin/env bash
# Power cuts, simulated exactly: flip runs on an ext4 filesystem in an image file, which a
# loop device writes to with direct I/O; the image lives on an XFS filesystem (itself on
# a loop device backed by /dev/shm) that can clone it in an instant. A clone (FICLONE)
# taken while flip runs holds what the disk had received at that moment, which is what a
# power cut then would leave. Each clone is checked with e2fsck, mounted, and started on
# by the real program, whose start-up recovery must leave every file its original or its
# result, and after "完成" every file its result.
#
#   run.sh FLIP_POWERCUT
#
# Root only: it makes loop devices and mounts filesystems.
set -euo pipefail
helper=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "powercut: skipped: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root to make loop devices and mount filesystems"
for tool in losetup mkfs.xfs mkfs.ext4 e2fsck mount umount python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps)"
done
losetup --find >/dev/null 2>&1 || skip "no loop device can be made here"

work=$(mktemp -d /dev/shm/flip-powercut-XXXXXX)
# What was made, newest last, each undone in reverse: a loop device goes before the
# filesystem holding its image is unmounted.
made=()
cleanup() {
  set +e
  for ((i = ${#made[@]} - 1; i >= 0; i--)); do
    case ${made[i]} in
      /dev/loop*) losetup -d "${made[i]}" 2>/dev/null ;;
      *) umount "${made[i]}" 2>/dev/null ;;
    esac
  done
  rm -rf "$work"
}
trap cleanup EXIT
forget() {
  local keep=()
  for m in "${made[@]}"; do [ "$m" != "$1" ] && keep+=("$m"); done
  made=("${keep[@]}")
}

attach() { # IMAGE [OPTIONS...]: the loop device goes into $device
  local image=$1
  shift
  device=$(losetup --find --show "$@" "$image")
  made+=("$device")
}
detach() { losetup -d "$1" && forget "$1"; }
mountAt() { mkdir -p "$2" && mount "$1" "$2" && made+=("$2"); }
unmount() { umount "$1" && forget "$1"; }

# The filesystem that clones: XFS with reflinks, on /dev/shm.
truncate -s 4G "$work/xfs.img"
attach "$work/xfs.img"
mkfs.xfs -q -m reflink=1 "$device"
mountAt "$device" "$work/xfs"
mkdir "$work/xfs/snapshots"

# The disk flip writes to: ext4 in an image file, written with direct I/O so that the
# image holds what the disk received and nothing of a page cache above it.
truncate -s 512M "$work/xfs/disk.img"
attach "$work/xfs/disk.img" --direct-io=on
disk=$device
mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 "$disk"
mountAt "$disk" "$work/disk"
# Writeback pressure: pages go to the disk within a few MiB of being dirtied, as on a
# machine short of memory or a slow stick, instead of half a minute later.
bdi=/sys/class/bdi/$(lsblk -dno MAJ:MIN "$disk" | tr -d ' ')
if [ -w "$bdi/max_bytes" ]; then
  echo 1 >"$bdi/strict_limit"
  echo $((4 << 20)) >"$bdi/max_bytes"
else
  echo "powercut: this kernel has no per-device max_bytes; cuts bite less often"
fi

originals=$work/originals
mkdir -p "$originals/big" "$originals/tree/sub"
head -c $((96 << 20)) /dev/urandom >"$originals/big/big.bin"
python3 - "$originals/tree" <<'PY'
import os, random, sys
random.seed(19)
for i in range(300):
    size = 0 if i < 5 else random.randrange(1, 64 << 10) if i < 280 else random.randrange(2 << 20, 6 << 20)
    folder = os.path.join(sys.argv[1], "sub" if i % 3 == 0 else "")
    with open(os.path.join(folder, f"f{i}"), "wb") as f:
        f.write(random.randbytes(size))
PY

export XDG_STATE_HOME=$work/disk/state
mkdir -p "$XDG_STATE_HOME"
rounds=5
failures=0
checked=0

# A run over a fresh copy of one folder of originals, cloned at the moments given.
liveRun() { # NAME MOMENT...
  local name=$1
  shift
  rm -rf "${work:?}/disk/$name"
  cp -a "$originals/$name" "$work/disk/$name"
  sync
  mkdir -p "$work/xfs/snapshots/$name"
  "$helper" run "$work/disk/$name" "$rounds" "$work/xfs/disk.img" "$work/xfs/snapshots/$name" "$@" >"$work/$name.out"
}

# Checks, mounts and starts on one clone; every file must be whole (or, after "完成",
# flipped), with no box.
checkClone() { # IMAGE FOLDER WANTED
  local image=$1 folder=$2 wanted=$3 status=0
  checked=$((checked + 1))
  attach "$image" --direct-io=on
  e2fsck -fy "$device" >"$work/fsck.out" 2>&1 || status=$?
  if [ "$status" -gt 1 ]; then
    echo "powercut: FAIL $(basename "$image"): e2fsck found damage it could not mend (status $status)"
    failures=$((failures + 1))
    detach "$device"
    return
  fi
  mountAt "$device" "$work/disk"
  local start
  start=$("$helper" start)
  if ! python3 "$here/check.py" "$originals/$folder" "$work/disk/$folder" "$rounds" "$wanted" >"$work/check.out" ||
    grep -q '^box:' <<<"$start"; then
    echo "powercut: FAIL $(basename "$image") ($folder):"
    cat "$work/check.out"
    grep '^box:' <<<"$start" || true
    failures=$((failures + 1))
    # FLIP_POWERCUT_KEEP names a folder that keeps failing clones, as they were cut.
    [ -n "${FLIP_POWERCUT_KEEP:-}" ] && cp --sparse=always "$image" "$FLIP_POWERCUT_KEEP/"
  else
    echo "powercut: ok $(basename "$image") ($folder): $(tail -1 "$work/check.out" | sed 's/^ *//')$(grep -c '^line: 上次中断' <<<"$start" | sed 's/^0$//; s/.\+/, & completed at the start/')"
  fi
  unmount "$work/disk"
  detach "$device"
}

# During the copy back of a big file, and once it is over.
liveRun big active+0 active+20 active+60 active+150 done
# Between the files of a folder run (more than one batch of them), and right after "完成".
liveRun tree active+0 active+10 active+40 active+100 active+200 active+400 done

# A clone is mounted where the disk was, as a stick plugged in again is: the records name
# the files by their paths there.
unmount "$work/disk"
for folder in big tree; do
  for image in "$work/xfs/snapshots/$folder"/*.img; do
    [ -e "$image" ] || continue
    wanted=either
    [[ $image == *-done.img ]] && wanted=result
    checkClone "$image" "$folder" "$wanted"
  done
done

# During the start-up recovery itself: a clone of the big file's copy back cut early is
# started on, and cloned again while that start completes the file.
mkdir -p "$work/xfs/snapshots/recovery"
for image in "$work/xfs/snapshots/big"/0[12]-active*.img; do
  cp --reflink=always "$image" "$work/xfs/recovering.img"
  attach "$work/xfs/recovering.img" --direct-io=on
  e2fsck -fy "$device" >/dev/null 2>&1 || true
  mountAt "$device" "$work/disk"
  "$helper" start "$work/xfs/recovering.img" "$work/xfs/snapshots/recovery" at+0 at+5 at+20 at+60 >/dev/null
  unmount "$work/disk"
  detach "$device"
  for clone in "$work/xfs/snapshots/recovery"/*.img; do
    [ -e "$clone" ] || continue
    mv "$clone" "${clone%.img}-of-$(basename "$image")"
    checkClone "${clone%.img}-of-$(basename "$image")" big either
    rm -f "${clone%.img}-of-$(basename "$image")"
  done
  rm -f "$work/xfs/recovering.img"
done

echo "powercut: $checked clones checked, $failures with a lost or unfinished file"
[ "$failures" -eq 0 ]
