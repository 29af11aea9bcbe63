#!/usr/bin/env bash
# Starts the real program on a private Xvfb display under openbox, closes
# its window the way a window manager does (Alt+F4, WM_DELETE_WINDOW), and
# checks the settings it wrote; then runs it unattended and checks the log.
# Exits 77 (skipped) when Xvfb, openbox, xdotool or x11-utils is missing.
#   xvfb_smoke.sh PROGRAM [--screenshot FILE.png]   (the shot needs ImageMagick)
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=$(readlink -f "${1:?usage: xvfb_smoke.sh PROGRAM [--screenshot FILE]}")
screenshot=
[ "${2:-}" = "--screenshot" ] && screenshot=$(readlink -f "${3:?--screenshot needs a file}")

here=$(cd "$(dirname "$0")" && pwd)
if [ -n "$screenshot" ] && ! command -v import >/dev/null; then
  echo "ImageMagick's import is needed for --screenshot" >&2
  exit 2
fi
# shellcheck source=../../support/window_program.sh
. "$here/../../support/window_program.sh"
# The program writes beside itself: a copy runs in a directory of its own.
window_program_setup "$program"

# No iconify animation in the window manager: it moves the frame for a
# moment after a restore.
if ! x_display_start; then
  skip "Xvfb or openbox would not start"
fi

cd "$work/app" || exit 1

# Waits up to 20 s for the program to end; its exit status, or 124 after
# ending it so that the next part starts clean.
wait_for_exit() {
  if gone_within 20 "$app_pid"; then
    wait "$app_pid"
    local status=$?
    app_pid=
    return "$status"
  fi
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=
  return 124
}

# --- Interactive: open, look, close as the window manager would -------------
./quorbel >"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quorbel$' | head -n 1)
if [ -z "$window" ]; then
  fail "no visible window named Quorbel appeared"
  xwininfo -root -tree | grep -i quorbel
  cat "$work/app.log"
  exit 1
fi
sleep 0.5  # let the window manager finish framing before the shot

if [ -n "$screenshot" ]; then
  # The client's place on the screen, then the frame the window manager put
  # round it (left, right, top, bottom).
  read -r cx cy cw ch < <(xwininfo -id "$window" |
    sed -n 's/.*Absolute upper-left [XY]: *//p; s/.*Width: *//p; s/.*Height: *//p' | xargs)
  read -r fl fr ft fb < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,//g')
  import -window root -crop "$((cw + fl + fr))x$((ch + ft + fb))+$((cx - fl))+$((cy - ft))" +repage \
    "$screenshot" || fail "screenshot"
fi

xdotool windowactivate --sync "$window" >/dev/null 2>&1
xdotool key --clearmodifiers alt+F4
wait_for_exit
status=$?
[ "$status" -eq 0 ] || fail "closing the window ended the program with status $status"

ini="$work/app/QUORBEL.INI"
# The file keeps the line ends of the Windows original.
settings() { tr -d '\r' <"$ini"; }
if [ ! -f "$ini" ]; then
  fail "no QUORBEL.INI after the close"
else
  for key in Size Name ScanFixed ScanRemovable ScanCDROM ScanRemote ScanUnknown Left Top Width \
    Height; do
    [ "$(settings | grep -c "^$key=")" -eq 1 ] || fail "QUORBEL.INI lacks $key exactly once"
  done
  for section in Font SetUp Window; do
    settings | grep -qx "\[$section\]" || fail "QUORBEL.INI lacks section [$section]"
  done
  width=$(settings | sed -n 's/^Width=//p')
  [ "${width:-0}" -ge 450 ] || fail "stored width $width is below 450"
  settings | grep -qx 'Name=Terminal' || fail "the report font's name changed without a pick"
fi

# --- Unattended: any argument writes the log and ends, never shown normally --
before=$(cat "$ini" 2>/dev/null)
./quorbel x >"$work/unattended.log" 2>&1 &
app_pid=$!
seen_normal=0
while kill -0 "$app_pid" 2>/dev/null; do
  xdotool search --onlyvisible --name '^Quorbel$' >/dev/null 2>&1 && seen_normal=1
  sleep 0.02
  [ "$seen_normal" -eq 1 ] && break
done
wait_for_exit
status=$?
[ "$status" -eq 0 ] || fail "the unattended run ended with status $status"
[ "$seen_normal" -eq 0 ] || fail "the unattended run showed a normal window"
log="$work/app/QUORBEL.LOG"
if [ ! -f "$log" ]; then
  fail "no QUORBEL.LOG after the unattended run"
else
  head -c 43 "$log" | cmp -s - <(printf 'Drive   Total       Used             Free\r\n') ||
    fail "QUORBEL.LOG does not start with the header line and CR LF"
fi
[ "$(cat "$ini" 2>/dev/null)" = "$before" ] || fail "the unattended run changed the settings"

if [ "$failures" -gt 0 ]; then
  echo "--- program output"
  cat "$work/app.log" "$work/unattended.log"
  exit 1
fi
echo "PASS: window closed by the window manager, eleven keys written; unattended log written"
