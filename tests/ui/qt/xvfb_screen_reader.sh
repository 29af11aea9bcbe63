#!/usr/bin/env bash
# The real window as a screen reader meets it: on a private Xvfb display
# under openbox, with a session bus of the test's own that activates nothing,
# the accessibility bus started on it by at-spi-bus-launcher, and Qt's AT-SPI
# bridge on. The tree read from the registry (accessible_tree.py) names the
# report and the group of drive kinds, each with a description that says
# more, and has the focus on REFRESH before any key is pressed. Everything
# started here is ended here, and seen to end. Exits 77 (skipped) where
# Xvfb, openbox, xdotool, x11-utils, dbus-daemon, at-spi2-core or
# python3-dbus is missing, or the display will not start.
#   xvfb_screen_reader.sh PROGRAM
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=$(readlink -f "${1:?usage: xvfb_screen_reader.sh PROGRAM}")
here=$(cd "$(dirname "$0")" && pwd)
# Debian's python3, the one the test dependencies declare, before any other
# a user's PATH may put first.
PATH=/usr/bin:$PATH
launcher_program=/usr/libexec/at-spi-bus-launcher
need_programs python3 dbus-daemon dbus-send
[ -x "$launcher_program" ] || skip "at-spi-bus-launcher is not installed (at-spi2-core)"
python3 -c 'import dbus' 2>/dev/null || skip "python3's dbus module is not installed (python3-dbus)"

# shellcheck source=../../support/window_program.sh
. "$here/../../support/window_program.sh"
# shellcheck source=../../support/session_bus.sh
. "$here/../../support/session_bus.sh"
window_program_setup "$program"

bus_pid=
launcher_pid=
a11y_bus_pid=
registry_pid=
# The accessibility side's processes, then what window_program.sh ends.
cleanup() {
  local pid
  for pid in "$registry_pid" "$a11y_bus_pid" "$launcher_pid" "$bus_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
  done
  for pid in "$launcher_pid" "$bus_pid"; do
    [ -n "$pid" ] && wait "$pid" 2>/dev/null
  done
  _window_program_cleanup
}
trap cleanup EXIT

x_display_start || skip "Xvfb or openbox would not start"

# wait_for SECONDS WHAT COMMAND...: retries the command; fails naming what it
# waited for when it never succeeds.
wait_for() {
  local tenths=$(($1 * 10)) what=$2 _
  shift 2
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  fail "no $what within $((tenths / 10)) s"
  return 1
}

# The session bus: only what is started here is on it.
session_bus_start "$work" "$XDG_RUNTIME_DIR/bus"
bus_pid=$session_bus_pid
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
wait_for 20 "session bus" test -S "$XDG_RUNTIME_DIR/bus" || exit 1

# The accessibility bus, as a desktop session starts it: the launcher answers
# on the session bus with the bus's address (in the private runtime
# directory), and that bus starts the registry when it is first asked.
"$launcher_program" --launch-immediately </dev/null >"$work/launcher.log" 2>&1 &
launcher_pid=$!
a11y_address() {
  a11y=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress 2>/dev/null | tr -d ' ')
  [ -n "$a11y" ]
}
wait_for 20 "accessibility bus address from at-spi-bus-launcher" a11y_address || {
  cat "$work/launcher.log"
  exit 1
}
a11y_bus_pid=$(ps -o pid= --ppid "$launcher_pid" | tr -d ' ')

cd "$work/app" || exit 1
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 ./quorbel >"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quorbel$' | head -n 1)
if [ -z "$window" ]; then
  fail "no visible window named Quorbel appeared within 20 s"
  cat "$work/app.log"
  exit 1
fi
xdotool windowactivate --sync "$window" >/dev/null 2>&1

if ! read_back=$(python3 "$here/accessible_tree.py" "$a11y" 20 2>&1); then
  fail "what a screen reader reads of the window:"
  echo "$read_back"
fi

# --- The end: the program, then the accessibility side, each seen to end ----
registry_pid=$(dbus-send --bus="$a11y" --print-reply=literal --dest=org.freedesktop.DBus \
  /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
  string:org.a11y.atspi.Registry 2>/dev/null | awk '{ print $NF }')
[ -n "$registry_pid" ] || fail "no registry on the accessibility bus"
xdotool key --clearmodifiers alt+F4
gone_within 20 "$app_pid" || fail "the program still runs 20 s after Alt+F4"
# ending_within SECONDS WHAT PID: ends the process and fails when it still
# runs after SECONDS.
ending_within() {
  [ -n "$3" ] || return 0
  kill "$3" 2>/dev/null
  gone_within "$1" "$3" || fail "$2 still runs $1 s after it was told to end"
}
ending_within 10 "the registry" "$registry_pid"
ending_within 10 "the accessibility bus" "$a11y_bus_pid"
ending_within 10 "at-spi-bus-launcher" "$launcher_pid"
ending_within 10 "the session bus" "$bus_pid"

if [ "$failures" -gt 0 ]; then
  echo "--- program output"
  cat "$work/app.log"
  exit 1
fi
echo "PASS: over AT-SPI the report and the group of drive kinds are named and described, REFRESH focused"
