#!/usr/bin/env bash
# An unattended run on a display whose log cannot be written (a read-only
# QUORBEL.LOG, as a scheduled job with DISPLAY set meets it): the real
# program and its window module on a private Xvfb, with and without a
# window manager. The run prints its alert, shows one error box naming the
# file and the reason, and once the test answers the box the process is
# gone within seconds with status 1; nobody has to close its window. A box
# nobody answers closes itself after its bound, and the run ends the same.
# Exits 77 (skipped) when Xvfb, openbox, xdotool or x11-utils is missing.
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=$(readlink -f "${1:?usage: xvfb_unattended_error.sh PROGRAM}")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../support/window_program.sh
. "$here/../../support/window_program.sh"
window_program_setup "$program"
log="$work/app/QUORBEL.LOG"

# The visible windows of the run that hold an OK button: the error box.
# Without a window manager nothing keeps the minimized window unmapped, so
# the box is told apart by its WM_TRANSIENT_FOR.
error_box() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$app_pid" --name 'Quorbel' 2>/dev/null); do
    xprop -id "$window" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id' && echo "$window" && return 0
  done
  return 1
}

# How long the program's box waits for its OK (kUnattendedErrorBoxMs), and
# what the end may take beyond it.
box_seconds=15
slack_seconds=10

# Each case: whether a window manager runs, and whether the box is answered.
for manager in openbox none; do
  x_display_stop
  if [ "$manager" = openbox ]; then
    x_display_start || skip "Xvfb or openbox would not start"
  else
    x_display_start_bare || skip "Xvfb would not start"
  fi
  for answer in yes no; do
    label="$manager, box answered: $answer"
    rm -f "$log"
    printf 'old log\r\n' >"$log"
    chmod 444 "$log"
    printf '[SetUp]\r\nScanFixed=1\r\n[Alert]\r\nUsedPercent=1\r\n' >"$work/app/QUORBEL.INI"
    (cd "$work/app" && exec ./quorbel x) >/dev/null 2>"$work/err" &
    app_pid=$!

    box=
    for _ in $(seq 200); do
      box=$(error_box) && break
      kill -0 "$app_pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -z "$box" ]; then
      fail "$label: no error box appeared: $(cat "$work/err")"
      continue
    fi
    bound=5
    if [ "$answer" = yes ]; then
      xdotool windowfocus --sync "$box" key --clearmodifiers Return 2>/dev/null ||
        xdotool key --window "$box" Return
    else
      bound=$((box_seconds + slack_seconds))
    fi
    ended=1
    if ! gone_within "$bound" "$app_pid"; then
      ended=0
      if [ "$answer" = yes ]; then
        fail "$label: the run still waits $bound s after its box was answered"
      else
        fail "$label: the run still waits $bound s after its box appeared, nobody answering it"
      fi
      kill "$app_pid" 2>/dev/null
    fi
    wait "$app_pid"
    status=$?
    app_pid=
    [ "$ended" -eq 0 ] || [ "$status" -eq 1 ] || fail "$label: the run ended with $status, not 1"
    grep -q '^quorbel: [A-Z]: [0-9]*% used (limit 1%)$' "$work/err" ||
      fail "$label: no alert line on stderr: $(cat "$work/err")"
    [ "$(cat "$log")" = $'old log\r' ] || fail "$label: the read-only log changed"
    chmod 644 "$log"
  done
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "unattended run with a display: the box answered or closed by itself, the run ended with status 1"
