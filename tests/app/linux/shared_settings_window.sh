#!/usr/bin/env bash
# One QUORBEL.INI shared by ten unattended runs at once, each in a mount
# namespace of its own with one new volume, while the program's window is
# open on the same file and rescanning (three rounds, each from a file
# without letters); the window then closes and writes its bounds. Every run
# gets a letter of its own, the file keeps the ten [Letters] lines of each
# round, also past the window's close, and the window's bounds stand in it
# once.
# Needs root for the mounts and Xvfb, openbox and xdotool for the window;
# exits 77 (skipped) where it cannot have them.
#   shared_settings_window.sh PROGRAM
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=${1:?usage: shared_settings_window.sh PROGRAM}
program=$(readlink -f "$program")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../../support/private_mounts.sh
. "$here/../../support/private_mounts.sh"
in_private_mount_namespace "$0" "$program"
need_programs flock xdotool xwininfo
[ -f "$(dirname "$program")/quorbel-window.so" ] || skip "no window module beside the program"
# shellcheck source=../../support/window_program.sh
. "$here/../../support/window_program.sh"
window_program_setup "$program"
x_display_start || skip "Xvfb or openbox would not start"
mkdir -p "$work/home" "$work/mnt" "$work/shared"
export work

every_kind=$'[SetUp]\r\nScanFixed=1\r\nScanRemovable=1\r\nScanCDROM=1\r\nScanRemote=1\r\nScanUnknown=1\r\n'
printf '%s' "$every_kind" >"$work/shared/QUORBEL.INI"
ln -s "$work/shared/QUORBEL.INI" "$work/app/QUORBEL.INI"

# The window, on the same file, open through every round.
(cd / && HOME="$work/home" XDG_CONFIG_HOME='' QT_QPA_PLATFORM=xcb "$work/app/quorbel") \
  >"$work/window.out" 2>"$work/window.err" &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quorbel$' | head -n 1)
[ -n "$window" ] || { cat "$work/window.err"; fail "the window did not open within 20 s"; exit 1; }

# shellcheck source=../../support/runs_at_once.sh
. "$here/../../support/runs_at_once.sh"

runs_at_once_folders 10
for round in 1 2 3; do
  # Each round starts afresh: thirty drives would need more than D: to Z:.
  printf '%s' "$every_kind" >"$work/shared/QUORBEL.INI"
  runs_at_once_start "$round"
  # The window rescans meanwhile (REFRESH, at the right end of the bar
  # along its bottom): the letters it gives and dates go to the same file.
  read -r width height < <(xwininfo -id "$window" | sed -n 's/.*Width: *//p; s/.*Height: *//p' | xargs)
  xdotool mousemove --window "$window" $((width - 36)) $((height - 19)) click 1 >/dev/null 2>&1
  runs_at_once_end "$round"
done

# The window closes and writes its bounds over what the runs left.
xdotool key --window "$window" --clearmodifiers alt+F4 >/dev/null 2>&1
if ! gone_within 20 "$app_pid"; then
  fail "the window did not close within 20 s of Alt+F4"
else
  wait "$app_pid" || fail "the window ended with status $?: $(cat "$work/window.err")"
  app_pid=
fi
for key in Left Top Width Height; do
  [ "$(grep -c "^$key=" "$work/shared/QUORBEL.INI")" -eq 1 ] ||
    fail "the window's $key= does not stand once in the file"
done
kept=$(grep -c "^[A-Z]=$work/mnt/r3-" "$work/shared/QUORBEL.INI")
[ "$kept" -eq 10 ] || fail "after the window closed: the file kept $kept of 10 lines"
if [ "$failures" -ne 0 ]; then
  echo "--- shared QUORBEL.INI"
  cat -A "$work/shared/QUORBEL.INI"
  exit 1
fi
echo "PASS: ten runs at once beside an open window, three rounds: every letter and line kept, and the window's bounds"
