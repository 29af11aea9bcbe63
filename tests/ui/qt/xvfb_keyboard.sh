#!/usr/bin/env bash
# The real window driven from the keyboard (xdotool on a private Xvfb display
# under openbox): Enter and the keypad's Enter on the focused REFRESH each
# scan the drives again, as Space does; Enter on a focused check box does
# not; and Escape, with the report clicked into and all of it selected,
# leaves the window open. Each scan is seen from outside through the lock
# its measuring child takes for a FUSE drive (bindfs) in the runtime
# directory. Runs in a private mount namespace; needs root, Xvfb, openbox,
# xdotool and bindfs; exits 77 (skipped) where any is missing.
#   xvfb_keyboard.sh PROGRAM
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=$(readlink -f "${1:?usage: xvfb_keyboard.sh PROGRAM}")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../../support/private_mounts.sh
. "$here/../../support/private_mounts.sh"
in_private_mount_namespace "$0" "$@"

# shellcheck source=../../support/window_over_fuse.sh
. "$here/../../support/window_over_fuse.sh"
window_over_fuse_setup "$program"
mkdir -p "$work/share"
# bindfs shows as fuse.bindfs: listed under Unknown.
printf '[SetUp]\r\nScanUnknown=1\r\n[Window]\r\nLeft=20\r\nTop=20\r\nWidth=600\r\nHeight=400\r\n' \
  >"$work/app/QUORBEL.INI"

x_display_start || skip "Xvfb or openbox would not start"
locks="$XDG_RUNTIME_DIR/quorbel"
fuse_mount_start "$work/back" "$work/share" || skip "bindfs would not mount"

lock_count() { find "$locks" -maxdepth 1 -name 'drive-*.lock' 2>/dev/null | wc -l; }
# scanned_after KEY...: are the drives scanned within 2 s of the keys?
scanned_after() {
  rm -f "$locks"/drive-*.lock
  xdotool key --clearmodifiers "$@"
  local _
  for _ in $(seq 40); do
    [ "$(lock_count)" -ge 1 ] && return 0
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
xdotool windowactivate --sync "$window" >/dev/null 2>&1
sleep 0.5

# REFRESH has the focus when the window opens.
for key in Return KP_Enter space; do
  scanned_after "$key" || fail "$key on the focused REFRESH did not scan the drives"
done
# Tab to the HardDisk box: Enter there is no click on anything.
xdotool key --clearmodifiers Tab
sleep 0.2
scanned_after Return KP_Enter && fail "Enter on a focused check box scanned the drives"

# Escape in the report, clicked into and all selected, closes nothing.
read -r cx cy cw _ < <(xwininfo -id "$window" |
  sed -n 's/.*Absolute upper-left [XY]: *//p; s/.*Width: *//p; s/.*Height: *//p' | xargs)
xdotool mousemove $((cx + cw / 2)) $((cy + 20)) click 1
xdotool key --clearmodifiers ctrl+a Escape
sleep 1
kill -0 "$app_pid" 2>/dev/null || fail "Escape in the report ended the program"
xwininfo -id "$window" 2>/dev/null | grep -q 'IsViewable' || fail "Escape in the report closed the window"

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
echo "PASS: Enter, keypad Enter and Space press REFRESH; Enter on a box and Escape in the report do nothing"
