#!/usr/bin/env bash
# The real window with a network drive whose server has stopped answering,
# its box checked: the window opens, REFRESH returns and a close request ends
# the program, each within 10 s, and no process of the program is left. The
# dead drives are FUSE mounts (bindfs) whose daemons are stopped; they are
# resumed and unmounted in every outcome. Needs root for the mounts, Xvfb,
# openbox and xdotool; exits 77 (skipped) where any is missing.
#   xvfb_dead_drive.sh PROGRAM [--screenshot FILE.png]   (the shot needs ImageMagick)
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=$(readlink -f "${1:?usage: xvfb_dead_drive.sh PROGRAM [--screenshot FILE]}")
screenshot=
[ "${2:-}" = "--screenshot" ] && screenshot=$(readlink -f "${3:?--screenshot needs a file}")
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

# The program opens the window module built beside it.
module="$(dirname "$program")/quorbel-window.so"
program_mb=$((($(stat -c %s "$program") + $(stat -c %s "$module")) / 1048576 + 1))
mount -t tmpfs -o size=$((program_mb + 16))m tmpfs "$work" || {
  skip "cannot mount tmpfs"
}
mkdir -p "$work/app" "$work/back" "$work/share1" "$work/share2"
mount -t tmpfs -o size=7m tmpfs "$work/back"
cp "$program" "$work/app/quorbel"
cp "$module" "$work/app/quorbel-window.so"
# bindfs shows as fuse.bindfs: listed under Unknown. Remote checked too.
printf '[SetUp]\r\nScanRemote=1\r\nScanUnknown=1\r\n[Window]\r\nLeft=20\r\nTop=20\r\nWidth=600\r\nHeight=400\r\n' \
  >"$work/app/QUORBEL.INI"

if ! x_display_start; then
  skip "Xvfb or openbox would not start"
fi
dead_mount_start "$work/back" "$work/share1" || {
  skip "bindfs would not mount"
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }
program_processes() {
  find /proc -mindepth 2 -maxdepth 2 -name exe -lname "$work/app/quorbel" 2>/dev/null | wc -l
}

# --- The window opens though its first scan meets a dead share ---------------
cd "$work/app" || exit 1
started=$(now_ms)
./quorbel >"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quorbel$' | head -n 1)
opened=$(($(now_ms) - started))
if [ -z "$window" ]; then
  fail "no visible window within 20 s"
  cat "$work/app.log"
  exit 1
fi
[ "$opened" -lt 10000 ] || fail "the window took ${opened} ms to open"

# --- REFRESH with a second share dead, then close -----------------------------
# The first share's call is still stuck and is not asked again; the second is
# new and costs one deadline. The close request waits in the queue until
# REFRESH has returned, so the program's end shows both.
dead_mount_start "$work/back" "$work/share2" || fail "the second share would not mount"
sleep 0.5
read -r width height < <(xwininfo -id "$window" | sed -n 's/.*Width: *//p; s/.*Height: *//p' | xargs)
xdotool windowactivate --sync "$window" >/dev/null 2>&1
# REFRESH sits at the right end of the bar at the bottom of the window.
xdotool mousemove --window "$window" $((width - 36)) $((height - 19)) click 1
clicked=$(now_ms)
sleep 0.2
if [ -n "$screenshot" ]; then
  sleep 6
  import -window root "$screenshot" || fail "screenshot"
fi
xdotool key --clearmodifiers alt+F4
ended=0
for _ in $(seq 200); do
  if ! kill -0 "$app_pid" 2>/dev/null; then
    ended=1
    break
  fi
  sleep 0.1
done
took=$(($(now_ms) - clicked))
if [ "$ended" -eq 0 ]; then
  fail "the program was still running 20 s after REFRESH and a close request"
else
  wait "$app_pid"
  status=$?
  app_pid=
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
  [ -n "$screenshot" ] || [ "$took" -lt 10000 ] || fail "REFRESH and the close took ${took} ms"
  # Had the click missed REFRESH, nothing would have waited for the new share.
  [ -n "$screenshot" ] || [ "$took" -ge 4000 ] || fail "REFRESH did not wait for the new dead share (${took} ms)"
fi
tr -d '\r' <"$work/app/QUORBEL.INI" | grep -qx 'ScanUnknown=1' || fail "settings not written at the close"
for _ in $(seq 50); do
  [ "$(program_processes)" -eq 0 ] && break
  sleep 0.1
done
[ "$(program_processes)" -eq 0 ] || fail "$(program_processes) process(es) of the program left after the close"

if [ "$failures" -gt 0 ]; then
  echo "--- program output"
  cat "$work/app.log"
  exit 1
fi
echo "PASS: window opened in ${opened} ms; REFRESH and close took ${took} ms with two dead shares"
