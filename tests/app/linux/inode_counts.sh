#!/usr/bin/env bash
# The inode counts and levels of the monitoring check, on filesystems made
# here in a private mount namespace: a tmpfs with a small inode table filled
# with empty files (its counts read back against statvfs, exactly), a ramfs
# and a vfat image, which keep no counts (null in the JSON, never at an inode
# level). Needs root for the mounts; exits 77 (skipped) where it cannot have
# them.
set -uo pipefail

program=${1:?usage: inode_counts.sh PROGRAM}
program=$(readlink -f "$program")

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../support/shell_test.sh
. "$here/../../support/shell_test.sh"
# shellcheck source=../../support/private_mounts.sh
. "$here/../../support/private_mounts.sh"
need_programs python3
in_private_mount_namespace "$0" "$program"

program_mb=$(($(stat -c %s "$program") / 1048576 + 1))
work=$(mktemp -d)
cleanup() {
  umount -R "$work" 2>/dev/null || umount -l "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mount -t tmpfs -o size=$((program_mb + 8))m tmpfs "$work" || skip "cannot mount tmpfs"
mkdir -p "$work/app" "$work/home" "$work/runtime" "$work/few" "$work/none"
cp "$program" "$work/app/quorbel"
ini="$work/app/QUORBEL.INI"
out="$work/out"
err="$work/err"

# 64 inodes, 60 of them taken by empty files: the root takes one more.
mount -t tmpfs -o size=1m,nr_inodes=64 tmpfs "$work/few" || skip "cannot mount tmpfs"
for n in $(seq 60); do : >"$work/few/f$n"; done
mount -t ramfs ramfs "$work/none" || skip "cannot mount ramfs"
if command -v mkfs.vfat >/dev/null && truncate -s 2m "$work/fat.img" &&
  mkfs.vfat "$work/fat.img" >/dev/null 2>&1 && mkdir "$work/fat" &&
  mount -o loop "$work/fat.img" "$work/fat" 2>/dev/null; then
  fat="$work/fat"
else
  echo "note: no vfat image here (mkfs.vfat or a loop device missing)"
  fat=
fi

run() {
  (cd / && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_CONFIG_HOME= \
    XDG_RUNTIME_DIR="$work/runtime" timeout 30 "$work/app/quorbel" "$@") >"$out" 2>"$err"
  status=$?
}
settings() {
  printf '[SetUp]\r\nScanFixed=1\r\nScanRemovable=1\r\nScanCDROM=1\r\nScanRemote=1\r\nScanUnknown=1\r\n%b' \
    "$1" >"$ini"
}

# check.py FILE MOUNT...: each mount's inodes in the JSON against statvfs;
# prints each mismatch.
cat >"$work/check.py" <<'PY'
import json, math, os, sys
document = json.load(open(sys.argv[1]))
for mount in sys.argv[2:]:
    found = [d for d in document["drives"] if d["path"] == mount]
    if len(found) != 1:
        print("no single drive at %s" % mount)
        continue
    drive, info = found[0], os.statvfs(mount)
    if info.f_files == 0:
        expected = None
    else:
        used = info.f_files - info.f_ffree
        expected = {"total": info.f_files, "used": used, "free": info.f_ffree,
                    "used_percent": -(-used * 100 // info.f_files)}
    if drive.get("inodes", "missing") != expected:
        print("%s: inodes %r, statvfs says %r" % (mount, drive.get("inodes", "missing"), expected))
PY

# --- The counts, exactly as statvfs has them ------------------------------
settings ''
run --json
[ "$status" -eq 0 ] || fail "--json without limits exited $status: $(cat "$err")"
python3 "$work/check.py" "$out" "$work/few" "$work/none" ${fat:+"$fat"} >"$work/checked"
while read -r line; do fail "$line"; done <"$work/checked"
read -r few_files few_free <<<"$(stat -f -c '%c %d' "$work/few")"
if [ "$few_files" -ne 64 ] || [ "$few_free" -ne 3 ]; then
  fail "the small tmpfs has $few_files inodes, $few_free free: not what this test made"
fi
few="$work/few"
none="$work/none"

# --- Its inode level: 61 of 64 used is 96% -------------------------------
# The level in the performance data is counted as the space levels are: 95%
# of 64, rounded down. The file's level, the command line's paths.
settings '[Alert]\r\nInodesUsedPercent=95\r\n'
run --check -p "$few" -p "$none"
[ "$status" -eq 1 ] || fail "--check at the inode level exited $status: $(cat "$out" "$err")"
grep -qx "$few 96% of inodes used (limit 95%)" "$out" || fail "no inode alert for $few: $(cat "$out")"
grep -q "'$few: inodes'=61;60;;0;64" "$out" || fail "no inode performance data for $few: $(cat "$out")"
grep -q "^$none " "$out" && fail "a ramfs, which keeps no counts, reached an inode level: $(cat "$out")"
grep -q "'$none: inodes'" "$out" && fail "inode performance data for a ramfs: $(cat "$out")"

# A critical inode level over a warning space level: the worse stands. The
# command line's inode level over the file's.
settings '[Alert]\r\nUsedPercent=1\r\nCriticalInodesUsedPercent=99\r\n'
run --check -p "$few" --inodes-critical 96
[ "$status" -eq 2 ] || fail "--check at the critical inode level exited $status: $(cat "$out")"
grep -qx "$few 96% of inodes used (critical limit 96%)" "$out" || fail "the critical inode alert: $(cat "$out")"
run --check -p "$few" --inodes-critical 101
[ "$status" -eq 3 ] || fail "--inodes-critical 101 was not refused: $status $(cat "$err")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "inode counts: all checks passed"
