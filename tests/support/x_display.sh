# A private X display with a window manager, for tests that drive the real
# program's window. Sourced; needs $work (a scratch directory) and appends
# its servers' pids to x_display_pids for the caller's cleanup.
#
#   x_display_programs_missing   prints the first missing program, if any
#   x_display_start              starts Xvfb and openbox, exports DISPLAY;
#                                1 (with the logs printed) when either fails

x_display_pids=()

x_display_programs_missing() {
  local program
  for program in Xvfb openbox xdotool xprop xwininfo; do
    command -v "$program" >/dev/null || {
      echo "$program"
      return 0
    }
  done
  return 1
}

x_display_start() {
  local _ number ready=0
  # Xvfb picks a display number nobody holds and tells it on a descriptor.
  Xvfb -displayfd 5 -noreset -screen 0 1280x800x24 -nolisten tcp 5>"$work/display" \
    2>"$work/xvfb.log" &
  x_display_pids+=("$!")
  for _ in $(seq 100); do
    number=$(head -n 1 "$work/display" 2>/dev/null)
    if [ -n "$number" ] && DISPLAY=":$number" xdotool getmouselocation >/dev/null 2>&1; then
      export DISPLAY=":$number"
      ready=1
      break
    fi
    sleep 0.1
  done
  if [ "$ready" -eq 0 ]; then
    cat "$work/xvfb.log"
    return 1
  fi
  unset WAYLAND_DISPLAY
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"

  mkdir -p "$work/openbox"
  cat >"$work/openbox/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><animateIconify>no</animateIconify></theme>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
    <keybind key="W-Up"><action name="Maximize"/></keybind>
    <keybind key="W-Down"><action name="Unmaximize"/></keybind>
    <keybind key="W-f"><action name="ToggleFullscreen"/></keybind>
  </keyboard>
</openbox_config>
XML
  openbox --config-file "$work/openbox/rc.xml" >"$work/openbox.log" 2>&1 &
  x_display_pids+=("$!")
  # A window mapped while the window manager is still starting may never be
  # managed: wait until it announces itself on the root window.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  cat "$work/openbox.log"
  return 1
}
