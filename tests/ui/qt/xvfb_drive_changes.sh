#!/usr/bin/env bash
# The open window follows drives that come and go, with no click: a
# filesystem mounted while the window is open is measured within 2 s, one
# unmounted is no longer asked, and while nothing changes nothing is
# measured. What the window measures is seen from outside through the locks
# its measuring children take, one file per drive in the runtime directory:
# the drives are FUSE mounts (bindfs), which are measured in children. Runs
# in a private mount namespace; needs root, Xvfb, openbox, xdotool and
# bindfs; exits 77 (skipped) where any is missing.
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=$(readlink -f "${1:?usage: xvfb_drive_changes.sh PROGRAM}")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../../support/private_mounts.sh
. "$here/../../support/private_mounts.sh"
in_private_mount_namespace "$0" "$@"

# shellcheck source=../../support/window_over_fuse.sh
. "$here/../../support/window_over_fuse.sh"
window_over_fuse_setup "$program"
mkdir -p "$work/stays" "$work/comes"
window_over_fuse_display
fuse_mount_start "$work/back" "$work/stays" || skip "bindfs would not mount"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Waits up to 2 s for at least $1 lock files; prints the time it took.
wait_for_locks() {
  local from _
  from=$(now_ms)
  for _ in $(seq 40); do
    if [ "$(lock_count)" -ge "$1" ]; then
      echo $(($(now_ms) - from))
      return 0
    fi
    sleep 0.05
  done
  return 1
}

window_over_fuse_open
[ "$(lock_count)" -eq 1 ] || fail "the first scan took $(lock_count) locks, not the one of the share there"

# --- Idle: nothing changes, nothing is measured --------------------------------
rm -f "$locks"/drive-*.lock
sleep 3
[ "$(lock_count)" -eq 0 ] || fail "the idle window measured drives"

# --- A filesystem mounted: measured within 2 s, no click ---------------------
fuse_mount_start "$work/back" "$work/comes" || fail "the new share would not mount"
if took=$(wait_for_locks 2); then
  echo "new mount measured after ${took} ms"
else
  fail "the new mount was not measured within 2 s ($(lock_count) locks)"
fi

# --- A filesystem unmounted: the window scans again, without it ---------------
sleep 1
rm -f "$locks"/drive-*.lock
umount "$work/comes" || fail "unmounting the new share"
if took=$(wait_for_locks 1); then
  echo "unmount followed after ${took} ms"
else
  fail "the window did not scan again within 2 s of the unmount"
fi
sleep 1
[ "$(lock_count)" -eq 1 ] || fail "the unmounted share was measured: $(lock_count) locks"

# --- A burst of changes is followed too (gathered into one rescan) ---------------
rm -f "$locks"/drive-*.lock
for _ in 1 2 3 4 5; do
  mount -t tmpfs -o size=1m tmpfs "$work/comes" && umount "$work/comes"
done
wait_for_locks 1 >/dev/null || fail "the burst was not followed within 2 s"

window_over_fuse_close
window_over_fuse_end "the window followed a mount and an unmount without a click, and measured nothing while idle"
