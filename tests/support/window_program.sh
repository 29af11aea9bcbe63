# shellcheck shell=bash
# The scaffolding of a test that drives a copy of the real program and its
# window on a private X display, sourced after shell_test.sh:
#   window_program_setup PROGRAM
# skips where Xvfb, openbox, xdotool or x11-utils is missing; makes $work,
# with a copy of the program and the window module it opens (built beside
# it) in $work/app, where the program writes its files; and on exit ends the
# program ($app_pid, when the test set it) and the display's servers, then
# removes $work. The display itself is the test's to start (x_display.sh).
_window_program_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=x_display.sh
. "$_window_program_dir/x_display.sh"
# shellcheck source=processes.sh
. "$_window_program_dir/processes.sh"

work=
app_pid=

_window_program_cleanup() {
  x_display_stop "$app_pid"
  cd / || return
  [ -n "$work" ] && rm -rf "$work"
}

window_program_setup() {
  local program=$1 missing
  if missing=$(x_display_programs_missing); then
    skip "$missing is not installed"
  fi
  work=$(mktemp -d)
  trap _window_program_cleanup EXIT
  mkdir "$work/app"
  cp "$program" "$work/app/quorbel"
  cp "$(dirname "$program")/quorbel-window.so" "$work/app/quorbel-window.so"
}
