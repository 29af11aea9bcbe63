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

# shellcheck source=../../support/dead_fuse_mount.sh
. "$here/../../support/dead_fuse_mount.sh"
# shellcheck source=../../support/x_display.sh
. "$here/../../support/x_display.sh"
if missing=$(x_display_programs_missing); then
  skip "$missing is not installed"
fi
if ! why=$(dead_mount_available); then
  skip "$why"
fi

work=$(mktemp -d)
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  dead_mount_release_all
  local pid
  for pid in "${x_display_pids[@]}"; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  cd / || return
  umount -R "$work" 2>/dev/null || umount -R -l "$work" 2>/dev/null
  rmdir "$work" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

module="$(dirname "$program")/quorbel-window.so"
program_mb=$((($(stat -c %s "$program") + $(stat -c %s "$module")) / 1048576 + 1))
mount -t tmpfs -o size=$((program_mb + 16))m tmpfs "$work" || skip "cannot mount tmpfs"
mkdir -p "$work/app" "$work/back" "$work/stays" "$work/comes"
cp "$program" "$work/app/quorbel"
cp "$module" "$work/app/quorbel-window.so"
# bindfs shows as fuse.bindfs: listed under Unknown.
printf '[SetUp]\r\nScanUnknown=1\r\n[Window]\r\nLeft=20\r\nTop=20\r\nWidth=600\r\nHeight=400\r\n' \
  >"$work/app/QUORBEL.INI"

x_display_start || skip "Xvfb or openbox would not start"
# x_display_start made the runtime directory the window takes its locks in.
locks="$XDG_RUNTIME_DIR/quorbel"
fuse_mount_start "$work/back" "$work/stays" || skip "bindfs would not mount"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
lock_count() { find "$locks" -maxdepth 1 -name 'drive-*.lock' 2>/dev/null | wc -l; }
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

cd "$work/app" || exit 1
./quorbel >"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quorbel$' | head -n 1)
if [ -z "$window" ]; then
  fail "no visible window within 20 s"
  cat "$work/app.log"
  exit 1
fi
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

xdotool key --window "$window" --clearmodifiers alt+F4 >/dev/null 2>&1
for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
  fail "the window did not close"
else
  wait "$app_pid"
  app_pid=
fi

if [ "$failures" -gt 0 ]; then
  echo "--- program output"
  cat "$work/app.log"
  exit 1
fi
echo "PASS: the window followed a mount and an unmount without a click, and measured nothing while idle"
