#!/usr/bin/env bash
# Runs at once take turns at the log and the settings file:
#   runs_at_once_test.sh QUORBEL.EXE STATE_DIR BITS
# Ten unattended runs of the program from one folder, started together as
# Task Scheduler fires jobs at the same minute, three rounds: every run ends
# with status 0 (no "Access denied" on a log another run has open), the log
# is a whole report, and the settings file holds each of its keys once.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/wine/common.sh"

exe=$(realpath "$1") state=$(realpath "$2") bits=$3
reason=$(loader_for "$bits") || {
  echo "SKIPPED: $reason"
  exit $SKIP_CODE
}
loader=$(loader_for "$bits")
[ -d "$state/prefix" ] || { echo "no Wine prefix in $state" >&2; exit 1; }
display=$(cat "$state/display" 2>/dev/null) || display=
[ -n "$display" ] || { echo "no Xvfb display in $state" >&2; exit 1; }
# The emulated 32-bit machine runs everything slower by this much.
scale=${QUORBEL_TIME_SCALE:-1}

work=$(mktemp -d /tmp/quorbel-at-once.XXXXXX)
cleanup() {
  WINEPREFIX=$work/prefix "$(wineserver_of)" -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A prefix of this test's own, so that its wineserver is this test's alone.
own_prefix "$state" "$work" || exit 1
export DISPLAY=$display
# windows_path PATH: how Wine's programs name a path of this machine.
windows_path() { echo "Z:${1//\//\\}"; }
# A run that waits its turn behind nine others, each started by Wine.
seconds=$((120 * scale))

# Scheduled tasks fire into a session whose desktop is there already. Wine
# starts its desktop process for the first program that needs one, a
# program waits for it only so long, and it ends soon after its last
# program: ten started together on a slow machine all give up ("The
# explorer process failed to start") and make no window. The program's
# window, open in a folder of its own for the whole test, keeps it there;
# one run alone waits for it first.
for folder in window alone; do
  mkdir "$work/$folder"
  cp "$exe" "$work/$folder/quorbel.exe"
done
(cd "$work/window" && exec "$loader" "$(windows_path "$work/window")\\quorbel.exe") \
  </dev/null >/dev/null 2>&1 &
(cd "$work/alone" && timeout --kill-after=5 "$seconds" "$loader" \
  "$(windows_path "$work/alone")\\quorbel.exe" x) </dev/null >"$work/alone.out" 2>&1 ||
  { echo "a run alone failed (status $?); no run at once can pass"; cat "$work/alone.out"; exit 1; }

app=$work/app
mkdir "$app"
cp "$exe" "$app/quorbel.exe"
# No drive of a kind the runs measure (the prefix has C: and Z:, both
# fixed): what is tested is their turns at the two files, and thirty Wine
# programs on an emulated machine can leave a drive's answer past its
# deadline, a critical line, status 2.
printf '[SetUp]\r\nScanFixed=0\r\n' >"$app/QUORBEL.INI"
windows_exe="$(windows_path "$app")\\quorbel.exe"
runs=10

failures=0
for round in 1 2 3; do
  pids=()
  for run in $(seq "$runs"); do
    (
      cd "$app" || exit 1
      exec timeout --kill-after=5 "$seconds" "$loader" "$windows_exe" x
    ) </dev/null >"$work/out.$run" 2>"$work/err.$run" &
    pids+=($!)
  done
  for run in $(seq "$runs"); do
    wait "${pids[$((run - 1))]}"
    status=$?
    if [ "$status" -ne 0 ]; then
      if [ "$status" -eq 124 ]; then
        echo "FAILED: round $round, run $run: not ended within $seconds s"
      else
        echo "FAILED: round $round, run $run: status $status"
      fi
      sed 's/^/  | /' "$work/out.$run" "$work/err.$run"
      failures=$((failures + 1))
    fi
  done
  head -n 1 "$app/QUORBEL.LOG" 2>/dev/null | grep -q "^Drive   Total" ||
    { echo "FAILED: round $round: the log is no whole report"; failures=$((failures + 1)); }
  for key in Left Top Width Height ScanFixed Size Name; do
    count=$(grep -c "^$key=" "$app/QUORBEL.INI" 2>/dev/null)
    [ "$count" = 1 ] ||
      { echo "FAILED: round $round: $key= stands ${count:-0} times in QUORBEL.INI"; failures=$((failures + 1)); }
  done
done
[ "$failures" -eq 0 ] || exit 1
echo "PASSED: $((runs * 3)) runs, ten at once: each ended with status 0"
