#!/usr/bin/env bash
# The real program's window on Wayland (Debian's weston, nested in a private
# Xvfb display, so that its pointer can reach the window) at a scale of 2
# and of 1.5: three sessions in a row, each closed by the window's own close
# button with nothing moved or resized, write back the stored [Window]
# values exactly as they were; and at scales 1, 1.5 and 2 a window resized
# by its corner in one session opens at that size in the next ones, and
# writes back the same values (the frame Qt draws counted once). Qt draws
# the window's frame itself there and lets the compositor place it; the test
# finds it on a screenshot.
# Exits 77 (skipped) when Xvfb, xdotool, weston, Qt's Wayland platform or
# ImageMagick is missing.
#   wayland_round_trip.sh PROGRAM
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=$(readlink -f "${1:?usage: wayland_round_trip.sh PROGRAM}")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../support/x_display.sh
. "$here/../../support/x_display.sh"
# shellcheck source=../../support/processes.sh
. "$here/../../support/processes.sh"
if missing=$(x_display_programs_missing); then
  skip "$missing is not installed"
fi
need_programs weston import convert
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
[ -e "$plugins/platforms/libqwayland-generic.so" ] || skip "Qt's Wayland platform is not installed"

work=$(mktemp -d)
app_pid=
weston_pid=
cleanup() {
  x_display_stop "$app_pid" "$weston_pid"
  rm -rf "$work"
}
trap cleanup EXIT

# The compositor's screen, in the X display's pixels; the pointer rests in
# its last corner, which the screenshot leaves out, as weston draws it. Wide
# enough for the window at scale 2 grown by the drag, so that it still fits
# the screen and is not fitted back to it.
output_w=1200 output_h=800
x_display_server "$work" 1400x900 || skip "Xvfb would not start"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cat >"$work/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
background-color=0xff00c000
panel-position=none
animation=none
startup-animation=none
close-animation=none
focus-animation=none
INI
DISPLAY=$x_display weston --config="$work/weston.ini" --backend=x11-backend.so \
  --socket=quorbel-test --width=$output_w --height=$output_h </dev/null >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/quorbel-test" ] && break
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/quorbel-test" ] || {
  cat "$work/weston.log"
  skip "weston would not start"
}

mkdir "$work/app"
cp "$program" "$work/app/quorbel"
cp "$(dirname "$program")/quorbel-window.so" "$work/app/quorbel-window.so"
cd "$work/app" || exit 1
ini="$work/app/QUORBEL.INI"
window_values() { tr -d '\r' <"$ini" | grep -E '^(Left|Top|Width|Height)=' | tr '\n' ' '; }

# The window on the compositor's screen, as its bounding box on the
# screenshot against the plain background: width height left top. The
# pointer's corner is painted over with the background rather than cut off:
# the compositor may place a window against the screen's edges, and it is
# measured whole there.
window_on_screen() {
  DISPLAY=$x_display xdotool mousemove $((output_w - 1)) $((output_h - 1))
  sleep 0.3
  DISPLAY=$x_display import -window root "$work/shot.png" 2>/dev/null || return 1
  convert "$work/shot.png" -crop "${output_w}x${output_h}+0+0" +repage -fill 'rgb(0,192,0)' \
    -draw "rectangle $((output_w - 10)),$((output_h - 10)) $output_w,$output_h" -fuzz 5% \
    -format '%@' info: 2>/dev/null | tr 'x+' '  '
}

# window_settled: the window's box (as window_on_screen) once two
# screenshots in a row agree, within about 30 s. Under load the first frames may
# come late or at the scale of before the compositor's screen was known,
# and a click aimed at those misses the close button.
window_settled() {
  local box last="" width height _
  for _ in $(seq 25); do
    box=$(window_on_screen)
    read -r width height _ <<<"$box"
    if [ "${width:-0}" -gt 0 ] && [ "${height:-0}" -gt 0 ] && [ "$box" = "$last" ]; then
      echo "$box"
      return 0
    fi
    last=$box
    kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.7
  done
  return 1
}

# drag_corner BOX DX DY: drags the bottom-right corner of the window whose
# box is BOX (as window_on_screen) by DX, DY, in steps as a hand does.
drag_corner() {
  local w h x y step
  read -r w h x y <<<"$1"
  DISPLAY=$x_display xdotool mousemove $((x + w - 2)) $((y + h - 2)) mousedown 1
  for step in 1 2 3 4 5; do
    sleep 0.1
    DISPLAY=$x_display xdotool mousemove $((x + w - 2 + $2 * step / 5)) $((y + h - 2 + $3 * step / 5))
  done
  sleep 0.2
  DISPLAY=$x_display xdotool mouseup 1
}

# move_to_corner BOX: drags the window whose box is BOX (as window_on_screen)
# by the middle of its title bar until its top left corner is 10 pixels from
# the screen's. The compositor places a new window anywhere on the screen; at
# scale 2 one placed at random leaves no room for the drag on its corner.
move_to_corner() {
  local w h x y step
  read -r w h x y <<<"$1"
  DISPLAY=$x_display xdotool mousemove $((x + w / 2)) $((y + 15)) mousedown 1
  for step in 1 2 3 4 5; do
    sleep 0.1
    DISPLAY=$x_display xdotool mousemove $((x + w / 2 + (10 - x) * step / 5)) \
      $((y + 15 + (10 - y) * step / 5))
  done
  sleep 0.2
  DISPLAY=$x_display xdotool mouseup 1
}

# session SCALE [DX DY]: starts the program, with DX and DY moves its window
# to the screen's top left corner and resizes it by its own corner, and
# closes it with the close button at the right of the title bar Qt draws (18
# pixels wide, 8 from the right edge past a 3-pixel border, centred in a
# 30-pixel bar, at any scale). The window's box as it opened is left in
# $work/opened, and as it was closed in $work/closed. Each click has 10 s to
# end the program, however slowly a loaded machine lets it write its
# settings; a program that outlives its tries is shown as it was then.
session() {
  local try w="" h="" x="" y="" box resized=""
  rm -f "$work/opened" "$work/closed"
  WAYLAND_DISPLAY=quorbel-test QT_QPA_PLATFORM=wayland QT_SCALE_FACTOR=$1 DISPLAY="" \
    ./quorbel >>"$work/app.log" 2>&1 &
  app_pid=$!
  for try in 1 2 3; do
    kill -0 "$app_pid" 2>/dev/null || break
    if ! box=$(window_settled); then
      echo "try $try: no window that stayed in place for two screenshots within about 30 s"
      continue
    fi
    [ -e "$work/opened" ] || echo "$box" >"$work/opened"
    if [ $# -eq 3 ] && [ -z "$resized" ]; then
      move_to_corner "$box"
      if ! box=$(window_settled); then
        echo "try $try: no window that stayed in place after the move"
        continue
      fi
      drag_corner "$box" "$2" "$3"
      resized=yes
      if ! box=$(window_settled); then
        echo "try $try: no window that stayed in place after the resize"
        continue
      fi
    fi
    echo "$box" >"$work/closed"
    read -r w h x y <<<"$box"
    DISPLAY=$x_display xdotool mousemove $((x + w - 20)) $((y + 15)) click 1
    # Past the program's own 5 s grace for Qt's teardown.
    gone_within 15 "$app_pid" && break
    echo "try $try: a click on the close button of the window at $w x $h + $x + $y" \
      "did not end it within 15 s"
  done
  if ! gone_within 0 "$app_pid"; then
    local task waits=""
    for task in /proc/"$app_pid"/task/*; do waits+="$(cat "$task/wchan" 2>/dev/null) "; done
    echo "the program still runs, its window at $(window_on_screen) on the screen," \
      "its threads waiting in: $waits"
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null
    app_pid=
    return 1
  fi
  wait "$app_pid"
  local status=$?
  app_pid=
  return "$status"
}

for scale in 2 1.5; do
  printf '[Window]\r\nLeft=100\r\nTop=80\r\nWidth=450\r\nHeight=250\r\n' >"$ini"
  stored=$(window_values)
  for run in 1 2 3; do
    if ! session "$scale"; then
      fail "at scale $scale, session $run did not end by its close button"
      break
    fi
    [ "$(window_values)" = "$stored" ] ||
      fail "at scale $scale, session $run wrote $(window_values)instead of $stored"
  done
done

# The size of a box (as window_on_screen): width height.
size_of() { cut -d' ' -f1,2 <"$1"; }

# within_a_stored_pixel SIZE SIZE SCALE: do the two sizes (width height)
# differ by less than one stored pixel, SCALE screen pixels, each way? The
# settings hold whole pixels before the scale: a width of 775 at 1.5 is kept
# as 517 and opens as 776 (a frame counted twice adds the whole frame).
within_a_stored_pixel() {
  awk -v a="$1" -v b="$2" -v scale="$3" 'BEGIN {
    split(a, x, " "); split(b, y, " ")
    for (i = 1; i <= 2; i++) { d = x[i] - y[i]; if (d < 0) d = -d; if (d >= scale) exit 1 }
  }'
}

# A window resized in one session opens at that size in the next ones, the
# first within one stored pixel of it and the next at what the first opened.
resize_round_trip() {
  local scale=$1 run resized stored reopened=""
  printf '[Window]\r\nLeft=100\r\nTop=80\r\nWidth=450\r\nHeight=250\r\n' >"$ini"
  if ! session "$scale" 100 60; then
    fail "at scale $scale, the session with a resize did not end by its close button"
    return
  fi
  resized=$(size_of "$work/closed")
  [ "$resized" != "$(size_of "$work/opened")" ] ||
    fail "at scale $scale, the drag on the corner left the window at $resized"
  stored=$(window_values)
  for run in 1 2; do
    if ! session "$scale"; then
      fail "at scale $scale, session $run after the resize did not end by its close button"
      break
    fi
    within_a_stored_pixel "$(size_of "$work/opened")" "$resized" "$scale" ||
      fail "at scale $scale, session $run after the resize opened at $(size_of "$work/opened")," \
        "not at $resized as it was closed"
    [ -z "$reopened" ] || [ "$(size_of "$work/opened")" = "$reopened" ] ||
      fail "at scale $scale, session $run after the resize opened at $(size_of "$work/opened")," \
        "not at $reopened as the one before it"
    reopened=$(size_of "$work/opened")
    [ "$(window_values)" = "$stored" ] ||
      fail "at scale $scale, session $run after the resize wrote $(window_values)instead of $stored"
  done
}
for scale in 1 1.5 2; do
  resize_round_trip "$scale"
done

if [ "$failures" -gt 0 ]; then
  echo "--- program output"
  cat "$work/app.log"
  exit 1
fi
echo "PASS: three sessions at scales 2 and 1.5 on Wayland write back the bounds they opened with;" \
  "a window resized at scales 1, 1.5 and 2 opens at that size in the next two"
