# The one way a private X display is started, for tests that drive the real
# program's window, the packages' check and the Wine tests. Sourced; appends
# its servers' pids to x_display_pids for the caller's cleanup.
#
#   x_display_programs_missing   prints the first missing program, if any
#   x_display_server DIR [SIZE]  starts Xvfb alone (SIZE as 1280x800, its log
#                                and display number in DIR), sets x_display
#                                to its name (":N"); 1 when it does not start
#   x_display_start_bare         x_display_server in $work, exports DISPLAY
#                                and a private XDG_RUNTIME_DIR; 1 (with the
#                                log printed) when it fails
#   x_display_start              the same with openbox on it; 1 (with the
#                                logs printed) when either fails
#   x_display_stop [PID...]      for a cleanup: ends the given processes (the
#                                program under test; empty ones are passed
#                                over), then the servers, and forgets them

x_display_pids=()
x_display=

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

x_display_server() {
  local dir=$1 size=${2:-1280x800} _ number server
  # Xvfb picks a display number nobody holds and tells it on a descriptor
  # once it takes connections. Nothing of the caller's stays open in it: a
  # server left running for a whole ctest run must not hold its output.
  Xvfb -displayfd 5 -noreset -screen 0 "${size}x24" -nolisten tcp 5>"$dir/xvfb.number" \
    </dev/null >"$dir/xvfb.log" 2>&1 &
  server=$!
  x_display_pids+=("$server")
  # 20 s, longer where everything runs slower (an emulated machine).
  for _ in $(seq $((200 * ${QUORBEL_TIME_SCALE:-1}))); do
    number=$(head -n 1 "$dir/xvfb.number" 2>/dev/null)
    if [ -n "$number" ]; then
      x_display=":$number"
      return 0
    fi
    kill -0 "$server" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

x_display_start_bare() {
  # shellcheck disable=SC2154 # the caller's scratch directory
  if ! x_display_server "$work"; then
    cat "$work/xvfb.log"
    return 1
  fi
  export DISPLAY=$x_display
  unset WAYLAND_DISPLAY
  export XDG_RUNTIME_DIR="$work/runtime"
  install -d -m 700 "$XDG_RUNTIME_DIR"
}

x_display_start() {
  local _
  x_display_start_bare || return 1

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

x_display_stop() {
  local pid
  for pid in "$@" "${x_display_pids[@]}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  x_display_pids=()
  return 0
}
