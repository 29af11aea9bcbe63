# shellcheck shell=bash
# The scaffolding of a test that drives the real window over FUSE mounts,
# sourced after the test has entered its private mount namespace:
#   window_over_fuse_setup PROGRAM
# skips where Xvfb, openbox, xdotool or bindfs is missing; mounts a tmpfs at
# $work holding a copy of the program and its window module in $work/app and
# an empty $work/back for the mounts' backing; and on exit ends the program
# ($app_pid, when the test set it), the FUSE servers and the display, then
# unmounts it all.
#   window_over_fuse_display
# starts the display (skips when it will not) and sets $locks, the directory
# of the drive locks the window's measuring children take, one file per
# drive: what the window measures is seen from outside there (lock_count).
#   window_over_fuse_open
# starts the program in $work/app, listing FUSE mounts (Unknown) in a
# 600x400 window, and sets $app_pid and $window; exits when no window shows
# within 20 s.
#   window_over_fuse_close
# closes the window as a user does (Alt+F4) and waits for the program.
#   window_over_fuse_end PASS-MESSAGE
# ends the test: the program's output after any failure, else the message.
_window_over_fuse_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=dead_fuse_mount.sh
. "$_window_over_fuse_dir/dead_fuse_mount.sh"
# shellcheck source=x_display.sh
. "$_window_over_fuse_dir/x_display.sh"
# shellcheck source=processes.sh
. "$_window_over_fuse_dir/processes.sh"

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

window_over_fuse_display() {
  x_display_start || skip "Xvfb or openbox would not start"
  # x_display_start made the runtime directory the window takes its locks in.
  locks="$XDG_RUNTIME_DIR/quorbel"
}

lock_count() { find "$locks" -maxdepth 1 -name 'drive-*.lock' 2>/dev/null | wc -l; }

window_over_fuse_open() {
  # bindfs shows as fuse.bindfs: listed under Unknown.
  printf '[SetUp]\r\nScanUnknown=1\r\n[Window]\r\nLeft=20\r\nTop=20\r\nWidth=600\r\nHeight=400\r\n' \
    >"$work/app/QUORBEL.INI"
  cd "$work/app" || exit 1
  ./quorbel >"$work/app.log" 2>&1 &
  app_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quorbel$' | head -n 1)
  if [ -z "$window" ]; then
    fail "no visible window within 20 s"
    cat "$work/app.log"
    exit 1
  fi
}

window_over_fuse_close() {
  xdotool key --window "$window" --clearmodifiers alt+F4 >/dev/null 2>&1
  if ! gone_within 10 "$app_pid"; then
    fail "the window did not close within 10 s of Alt+F4"
  else
    wait "$app_pid"
    app_pid=
  fi
}

# $failures is shell_test.sh's, sourced before this.
# shellcheck disable=SC2154
window_over_fuse_end() {
  if [ "$failures" -gt 0 ]; then
    echo "--- program output"
    cat "$work/app.log"
    exit 1
  fi
  echo "PASS: $1"
}
