#!/usr/bin/env bash
# The real program's window under a window manager (openbox on a private
# Xvfb display): bounds stored from a screen that is gone open with the
# title bar on this one, reachable bounds open exactly as stored, a window
# at its minimum width stays maximized or full-screen when the window
# manager makes it so (tried several times: the fault came and went),
# stored heights too low for the bar open shown at the least height that
# holds it, which the window manager cannot go below either, and three
# sessions at a scale of 2 and of 1.5 write back the bounds they opened with.
# Exits 77 (skipped) when Xvfb, openbox, xdotool or x11-utils is missing.
#   xvfb_window_test.sh PROGRAM
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=$(readlink -f "${1:?usage: xvfb_window_test.sh PROGRAM}")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../support/window_program.sh
. "$here/../../support/window_program.sh"
window_program_setup "$program"

if ! x_display_start; then
  skip "Xvfb or openbox would not start"
fi
read -r screen_w screen_h < <(xdpyinfo 2>/dev/null | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\).*/\1 \2/p')
[ -n "${screen_w:-}" ] || { screen_w=1280; screen_h=800; }

cd "$work/app" || exit 1
ini="$work/app/QUORBEL.INI"
setting() { tr -d '\r' <"$ini" | sed -n "s/^$1=//p"; }

# start LEFT TOP WIDTH HEIGHT: the program with these stored bounds; sets
# $window to its client window.
start() {
  printf '[Window]\r\nLeft=%s\r\nTop=%s\r\nWidth=%s\r\nHeight=%s\r\n' "$@" >"$ini"
  ./quorbel >>"$work/app.log" 2>&1 &
  app_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quorbel$' | head -n 1)
  [ -n "$window" ] || return 1
  sleep 0.5  # the frame settles
}

stop() {
  xdotool windowactivate --sync "$window" >/dev/null 2>&1
  xdotool key --clearmodifiers alt+F4
  gone_within 10 "$app_pid"
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=
}

# The frame's outer rectangle: left top width height.
frame_of() {
  local cx cy cw ch fl fr ft fb
  read -r cx cy cw ch < <(xwininfo -id "$window" |
    sed -n 's/.*Absolute upper-left [XY]: *//p; s/.*Width: *//p; s/.*Height: *//p' | xargs)
  read -r fl fr ft fb < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,//g')
  echo "$((cx - fl)) $((cy - ft)) $((cw + fl + fr)) $((ch + ft + fb)) $ft"
}

# --- Bounds from a screen that is gone --------------------------------------
for stored in "3000 2000" "-2500 -1800" "200 -300"; do
  read -r left top <<<"$stored"
  if ! start "$left" "$top" 450 250; then
    fail "no window for stored $stored"
    continue
  fi
  read -r fx fy fw fh ft < <(frame_of)
  # The whole title bar lies on the screen, and the size is kept.
  if [ "$fy" -lt 0 ] || [ $((fy + ft)) -gt "$screen_h" ] || [ "$fx" -lt 0 ] ||
    [ $((fx + fw)) -gt "$screen_w" ]; then
    fail "stored at $stored, the frame is at $fx,$fy ${fw}x$fh: its title bar is off the screen"
  fi
  if [ "$fw" -ne 450 ] || [ "$fh" -ne 250 ]; then
    fail "stored at $stored, the size became ${fw}x$fh"
  fi
  stop
  [ "$(setting Left) $(setting Top)" = "$fx $fy" ] ||
    fail "stored at $stored, opened at $fx,$fy, written back as $(setting Left),$(setting Top)"
done

# --- Reachable bounds, however little shows, apply as stored ---------------
for stored in "100 50 450 250" "$((screen_w - 100)) 300 450 250" "-300 500 600 400"; do
  read -r left top width height <<<"$stored"
  if ! start "$left" "$top" "$width" "$height"; then
    fail "no window for stored $stored"
    continue
  fi
  read -r fx fy fw fh _ < <(frame_of)
  [ "$fx $fy $fw $fh" = "$stored" ] || fail "stored $stored opened as $fx $fy $fw $fh"
  stop
done

# --- Maximized and full-screen at the minimum width stay so -----------------
net_state() { xprop -id "$window" _NET_WM_STATE; }
if start 40 40 450 150; then
  for try in $(seq 8); do
    xdotool windowactivate --sync "$window" >/dev/null 2>&1
    xdotool key --clearmodifiers super+Up
    sleep 0.6
    net_state | grep -q MAXIMIZED_HORZ || fail "try $try: maximized, then dropped to $(frame_of)"
    xdotool key --clearmodifiers super+Down
    sleep 0.4
    net_state | grep -q MAXIMIZED && fail "try $try: does not restore"
    read -r _ _ fw _ _ < <(frame_of)
    [ "$fw" -eq 450 ] || fail "try $try: restored ${fw} wide, not 450"
  done
  xdotool key --clearmodifiers super+f
  sleep 0.6
  net_state | grep -q FULLSCREEN || fail "full screen dropped to $(frame_of)"
  read -r _ _ fw fh _ < <(frame_of)
  if [ "$fw" -ne "$screen_w" ] || [ "$fh" -ne "$screen_h" ]; then
    fail "full screen is ${fw}x$fh, not the screen's ${screen_w}x$screen_h"
  fi
  xdotool key --clearmodifiers super+f
  sleep 0.4
  stop
else
  fail "no window for the maximize test"
fi

# --- Heights too low for the bar and a line of the report -------------------
client_height() { xwininfo -id "$window" | sed -n 's/.*Height: *//p'; }
viewable() { xwininfo -id "$window" | grep -q 'Map State: IsViewable'; }
least=
for stored in 0 25 -5 26; do
  if ! start 40 40 450 "$stored"; then
    fail "Height=$stored: the window is never shown"
    stop
    continue
  fi
  viewable || fail "Height=$stored: the window is not viewable"
  read -r _ _ _ fh _ < <(frame_of)
  ch=$(client_height)
  # The bar is 41 high; a report line in the smallest font is 12 or more.
  [ "$ch" -ge 53 ] || fail "Height=$stored: the client area is $ch high, too low for the bar and a line"
  [ -n "$least" ] || least="$fh $ch"
  [ "$fh $ch" = "$least" ] || fail "Height=$stored opens as $fh (client $ch), not $least as the others"
  stop
  [ "$(setting Height)" = "$fh" ] || fail "Height=$stored: opened $fh high, written back as $(setting Height)"
done

if start 40 40 450 250; then
  read -r least_outer least_client <<<"$least"
  xdotool windowsize "$window" 450 10
  sleep 0.6
  ch=$(client_height)
  read -r _ _ _ fh _ < <(frame_of)
  viewable || fail "shrunk to 10 by the window manager, the window is not viewable"
  [ "$ch" = "$least_client" ] ||
    fail "shrunk to 10 by the window manager, the client area is $ch high, not the least $least_client"
  stop
  [ "$(setting Height)" = "$least_outer" ] ||
    fail "shrunk by the window manager, written back as Height=$(setting Height), not $least_outer"
else
  fail "no window for the shrink test"
fi

# --- Scaled: sessions with nothing moved write back what they opened with -----
for scale in 2 1.5; do
  printf '[Window]\r\nLeft=100\r\nTop=80\r\nWidth=450\r\nHeight=250\r\n' >"$ini"
  for run in 1 2 3; do
    QT_SCALE_FACTOR=$scale ./quorbel >>"$work/app.log" 2>&1 &
    app_pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quorbel$' | head -n 1)
    if [ -z "$window" ]; then
      fail "scale $scale, session $run: no window"
      stop
      break
    fi
    sleep 0.5
    stop
    values=$(tr -d '\r' <"$ini" | grep -E '^(Left|Top|Width|Height)=' | tr '\n' ' ')
    [ "$values" = "Left=100 Top=80 Width=450 Height=250 " ] ||
      fail "scale $scale, session $run wrote $values"
  done
done

if [ "$failures" -gt 0 ]; then
  echo "--- program output"
  cat "$work/app.log"
  exit 1
fi
echo "PASS: gone screen's bounds brought onto this one, reachable ones as stored, maximized stays," \
  "too low heights at the least, scaled bounds unchanged"
