# shellcheck shell=bash
# The scaffolding of a test that drives the real window over FUSE mounts,
# sourced after the test has entered its private mount namespace:
#   window_over_fuse_setup PROGRAM
# skips where Xvfb, openbox, xdotool or bindfs is missing; mounts a tmpfs at
# $work holding a copy of the program and its window module in $work/app and
# an empty $work/back for the mounts' backing; and on exit ends the program
# ($app_pid, when the test set it), the FUSE servers and the display, then
# unmounts it all.
_window_over_fuse_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=dead_fuse_mount.sh
. "$_window_over_fuse_dir/dead_fuse_mount.sh"
# shellcheck source=x_display.sh
. "$_window_over_fuse_dir/x_display.sh"

work=
app_pid=

_window_over_fuse_cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  dead_mount_release_all
  # shellcheck disable=SC2119 # no processes of its own to end
  x_display_stop
  cd / || return
  [ -n "$work" ] || return
  umount -R "$work" 2>/dev/null || umount -R -l "$work" 2>/dev/null
  rmdir "$work" 2>/dev/null
}

window_over_fuse_setup() {
  local program=$1 missing why module program_mb
  if missing=$(x_display_programs_missing); then
    skip "$missing is not installed"
  fi
  if ! why=$(dead_mount_available); then
    skip "$why"
  fi
  work=$(mktemp -d)
  trap _window_over_fuse_cleanup EXIT
  trap 'exit 1' INT TERM HUP
  # The program opens the window module built beside it.
  module="$(dirname "$program")/quorbel-window.so"
  program_mb=$((($(stat -c %s "$program") + $(stat -c %s "$module")) / 1048576 + 1))
  mount -t tmpfs -o size=$((program_mb + 16))m tmpfs "$work" || skip "cannot mount tmpfs"
  mkdir -p "$work/app" "$work/back"
  cp "$program" "$work/app/quorbel"
  cp "$module" "$work/app/quorbel-window.so"
}
