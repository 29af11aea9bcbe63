#!/usr/bin/env bash
# The scheduled run's desktop notification, as a desktop user meets it: a
# full tmpfs in a private mount namespace, [Alert] UsedPercent and Notify=1,
# a session bus of the test's own (dbus-daemon) with a real notification
# service on it (dunst on Xvfb). The service itself records what it was
# given (its rule's script gets the application, summary and body), and a
# monitor on the bus counts the Notify calls: one for the drive newly at
# its level, none on a second run at the same level, and the run without a
# bus behaves as without Notify. Needs root for the mounts; exits 77
# (skipped) where it cannot have them or the programs.
set -uo pipefail

program=${1:?usage: desktop_notice.sh PROGRAM}
program=$(readlink -f "$program")

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../support/shell_test.sh
. "$here/../../support/shell_test.sh"
# shellcheck source=../../support/private_mounts.sh
. "$here/../../support/private_mounts.sh"
# shellcheck source=../../support/x_display.sh
. "$here/../../support/x_display.sh"
# shellcheck source=../../support/session_bus.sh
. "$here/../../support/session_bus.sh"
need_programs Xvfb dbus-daemon dbus-monitor dbus-send dunst
in_private_mount_namespace "$0" "$program"

module="$(dirname "$program")/quorbel-window.so"
program_mb=$((($(stat -c %s "$program") + $(stat -c %s "$module")) / 1048576 + 1))
work=$(mktemp -d)
cleanup() {
  x_display_stop "${bus_pids[@]}"
  umount -R "$work" 2>/dev/null || umount -l "$work" 2>/dev/null
  rm -rf "$work"
}
bus_pids=()
trap cleanup EXIT
mount -t tmpfs -o size=$((program_mb + 8))m tmpfs "$work" || skip "cannot mount tmpfs"
mkdir -p "$work/app" "$work/full" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program" "$work/app/quorbel"
cp "$module" "$work/app/quorbel-window.so"
ini="$work/app/QUORBEL.INI"

mount -t tmpfs -o size=1m tmpfs "$work/full"
head -c 2m /dev/zero >"$work/full/filler" 2>/dev/null

# wait_for WHAT COMMAND...: retries the command for 20 s; fails naming what
# it waited for.
wait_for() {
  local what=$1 _
  shift
  for _ in $(seq 200); do
    "$@" && return 0
    sleep 0.1
  done
  fail "no $what within 20 s"
  return 1
}

# --- The desktop: Xvfb, a session bus, the notification service ----------
x_display_server "$work" || {
  cat "$work/xvfb.log"
  skip "Xvfb does not start"
}
# A bus of the test's own: the notification service is the one started
# here or none.
session_bus_start "$work" "$work/runtime/bus"
bus_pids+=("$session_bus_pid")
bus="unix:path=$work/runtime/bus"
wait_for "session bus" test -S "$work/runtime/bus" || exit 1

# Every Notify call on the bus, with its arguments.
dbus-monitor --address "$bus" "interface='org.freedesktop.Notifications',member='Notify'" \
  >"$work/monitor.log" 2>&1 &
bus_pids+=("$!")
wait_for "bus monitor" grep -q "NameLost" "$work/monitor.log" || exit 1

name_owned() {
  dbus-send --bus="$bus" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null |
    grep -q "boolean true"
}
start_service() {
  cat >"$work/record.sh" <<SH
#!/bin/sh
printf '%s|%s|%s|%s\n' "\$1" "\$2" "\$3" "\$5" >>"$work/received"
SH
  chmod +x "$work/record.sh"
  cat >"$work/dunstrc" <<INI
[global]
    monitor = 0
    # Each notice its own, however like the last: each one is counted.
    stack_duplicates = false
[record]
    summary = "*"
    script = $work/record.sh
INI
  env DISPLAY="$x_display" DBUS_SESSION_BUS_ADDRESS="$bus" XDG_RUNTIME_DIR="$work/runtime" \
    dunst -config "$work/dunstrc" </dev/null >"$work/dunst.log" 2>&1 &
  service=$!
  bus_pids+=("$service")
  wait_for "notification service on the bus" name_owned || {
    cat "$work/dunst.log"
    exit 1
  }
}

# run_quorbel [ENV...]: one unattended run with no display; status in
# $status, stderr in $work/err.
run_quorbel() {
  (cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS HOME="$work/home" \
    XDG_CONFIG_HOME= XDG_RUNTIME_DIR="$work/runtime" "$@" "$work/app/quorbel" x) \
    >/dev/null 2>"$work/err"
  status=$?
}
# Notify calls on the bus since the last mark_calls.
notify_calls() { echo $(($(grep -c "member=Notify" "$work/monitor.log") - calls_before)); }
mark_calls() { calls_before=$(grep -c "member=Notify" "$work/monitor.log"); }
calls_before=0
received_lines() { [ -f "$work/received" ] && wc -l <"$work/received" || echo 0; }

settings() {
  printf '[SetUp]\r\nScanFixed=1\r\n[Alert]\r\nUsedPercent=100\r\nNotify=%s\r\n' "$1" >"$ini"
}
# The full tmpfs's letter, as the run remembered it.
full_letter() {
  sed -nE "s|^([A-Z])=$work/full"$'\r'"?\$|\1|p" "$ini"
}

# --- No service on the bus: the run as without Notify ---------------------
settings 1
run_quorbel DBUS_SESSION_BUS_ADDRESS="$bus"
alone_err=$(cat "$work/err")
[ "$status" -eq 1 ] || fail "run with no service exited $status: $alone_err"
letter=$(full_letter)
[ -n "$letter" ] || fail "no letter for the full tmpfs: $(cat "$ini")"
grep -qx "quorbel: $letter: 100% used (limit 100%)" <<<"$alone_err" || fail "no alert for $letter: $alone_err"
grep -q '^\[Notified\]' "$ini" && fail "a notice nobody showed was marked: $(cat "$ini")"
# Nor without any bus: no address and none in the runtime directory.
run_quorbel DBUS_SESSION_BUS_ADDRESS="unix:path=$work/none" XDG_RUNTIME_DIR="$work/home"
[ "$status" -eq 1 ] || fail "run with no bus exited $status: $(cat "$work/err")"
[ "$(cat "$work/err")" = "$alone_err" ] || fail "run with no bus said: $(cat "$work/err")"
grep -q '^\[Notified\]' "$ini" && fail "no bus, and a notice was marked: $(cat "$ini")"

# The run asked the bus, which had nobody to answer.
[ "$(notify_calls)" -eq 1 ] || fail "Notify calls with no service: $(cat "$work/monitor.log")"

start_service
# --- Notify off: nothing sent ---------------------------------------------
settings 0
mark_calls
run_quorbel DBUS_SESSION_BUS_ADDRESS="$bus"
[ "$status" -eq 1 ] || fail "run with Notify=0 exited $status"
[ "$(notify_calls)" -eq 0 ] || fail "Notify=0 sent: $(cat "$work/monitor.log")"

# --- Newly at the level: one notice, read back from the service -----------
settings 1
mark_calls
run_quorbel DBUS_SESSION_BUS_ADDRESS="$bus"
[ "$status" -eq 1 ] || fail "notifying run exited $status: $(cat "$work/err")"
[ "$(cat "$work/err")" = "$alone_err" ] || fail "notifying run said: $(cat "$work/err")"
wait_for "notice received by the service" test -s "$work/received"
expected="Quorbel|$work/full is at the warning level|$letter: 100% used (limit 100%), 0 B free of"
grep -qF "$expected" "$work/received" || fail "the service received: $(cat "$work/received"), expected '$expected'"
grep -q "^$letter=warning 100 [0-9]*"$'\r$' "$ini" || fail "no mark for $letter: $(cat "$ini")"

# --- The same level again: nothing new ------------------------------------
marked=$(cat "$ini")
run_quorbel DBUS_SESSION_BUS_ADDRESS="$bus"
[ "$status" -eq 1 ] || fail "second run exited $status"
[ "$(cat "$ini")" = "$marked" ] || fail "second run changed the settings: $(cat "$ini")"
# A third run that must notify (its mark gone) shows the second sent nothing:
# the bus delivers in order, so the monitor has seen all before the third.
sed -i "/^$letter=/d" "$ini"
run_quorbel DBUS_SESSION_BUS_ADDRESS="$bus"
two_received() { [ "$(received_lines)" -ge 2 ]; }
wait_for "notice of the third run" two_received
[ "$(received_lines)" -eq 2 ] || fail "the service received: $(cat "$work/received")"
[ "$(notify_calls)" -eq 2 ] || fail "Notify calls: $(cat "$work/monitor.log")"

# --- A scheduled run on the desktop, whose window shows the same notice ----
sed -i "/^$letter=/d" "$ini"
mark_calls
run_quorbel DBUS_SESSION_BUS_ADDRESS="$bus" DISPLAY="$x_display"
[ "$status" -eq 1 ] || fail "run with a display exited $status: $(cat "$work/err")"
grep -q "without a window" "$work/err" && fail "the run with a display had no window: $(cat "$work/err")"
three_received() { [ "$(received_lines)" -ge 3 ]; }
wait_for "notice of the run with a display" three_received
[ "$(notify_calls)" -eq 1 ] || fail "Notify calls of the run with a display: $(notify_calls)"
grep -q "^$letter=warning 100 " "$ini" || fail "the window's run left no mark: $(cat "$ini")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "desktop notice: all checks passed"
