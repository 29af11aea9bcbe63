#!/usr/bin/env bash
# Nobody is waited for: the Windows program's unattended runs beside files
# it cannot write, as Task Scheduler or a monitoring engine starts them.
#   unattended_faults_test.sh QUORBEL.EXE STATE_DIR BITS
# The program's folder is a small tmpfs, in a mount namespace of this test's
# own (the host's mounts are never touched), filled to the brim or holding a
# read-only QUORBEL.INI. --check and --json make no window, show no box and
# write no file, without any X display too: each ends within its deadline
# with the status its drives give, reads the read-only settings and says
# only a limit it cannot read in its problems. The plain run (x) on the prefix's Xvfb display shows its error box,
# which closes itself after its bound, and ends with its status; a drive at
# a level wins over the file's error. Needs root (for the mount); skipped
# where it cannot run.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/wine/common.sh"

skip() {
  echo "SKIPPED: $*"
  exit $SKIP_CODE
}

if [ "${1:-}" != --inside ]; then
  [ "$(id -u)" -eq 0 ] || skip "mounting the program's folder needs root"
  unshare -m --propagation private true 2>/dev/null ||
    skip "no private mount namespace can be made here (unshare -m failed)"
  reason=$(loader_for "$3") || skip "$reason"
  [ -d "$2/prefix" ] || { echo "no Wine prefix in $2" >&2; exit 1; }
  exec unshare -m --propagation private "$0" --inside "$@"
fi
shift
exe=$(realpath "$1") state=$(realpath "$2") bits=$3
loader=$(loader_for "$bits")
# The emulated 32-bit machine runs everything slower by this much.
scale=${QUORBEL_TIME_SCALE:-1}
# How long the program's error box waits for its OK (kUnattendedErrorBoxMs).
box_seconds=15

work=$(mktemp -d /tmp/quorbel-faults.XXXXXX)
cleanup() {
  WINEPREFIX=$work/prefix "$(wineserver_of)" -k 2>/dev/null
  umount "$work/app" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The run's Xvfb display, for the runs that show a box.
display=$(cat "$state/display" 2>/dev/null) || display=
[ -n "$display" ] || { echo "no Xvfb display in $state" >&2; exit 1; }
# A prefix of this test's own, so that its wineserver, which opens the
# program's files, runs inside this namespace and sees the mount.
own_prefix "$state" "$work" || exit 1

app=$work/app
mkdir "$app"
exe_kb=$(($(stat -c %s "$exe") / 1024))
# Room for the program, the settings and a little more: the log never fits.
mount -t tmpfs -o "size=$((exe_kb + 64))k" quorbel-faults "$app" || exit 1
windows_exe="Z:${app//\//\\}\\quorbel.exe"

failures=0
fail() {
  echo "FAILED: $*"
  sed 's/^/  | /' "$work/out" "$work/err" 2>/dev/null
  failures=$((failures + 1))
}

# run ARGUMENT DISPLAY SECONDS: one run of the program from its folder, on
# DISPLAY (none when empty), killed after SECONDS (scaled); its status in
# $status (124 when killed), its standard output in $work/out.
run() {
  local argument=$1 on=$2 seconds=$(($3 * scale))
  (
    cd "$app" || exit 1
    if [ -n "$on" ]; then export DISPLAY=$on; else unset DISPLAY; fi
    exec timeout --kill-after=5 "$seconds" "$loader" "$windows_exe" "$argument"
  ) </dev/null >"$work/out" 2>"$work/err"
  status=$?
}

# The settings: C: (the host's disk) at its critical level under a floor no
# disk is above, or no limit at all.
critical_c=$'[Alert C:]\r\nCriticalFreeBelow=999T\r\n'
no_limit=$'[SetUp]\r\nScanFixed=1\r\n'

# prepare full|read-only-ini|writable SETTINGS: the folder as the case
# needs it.
prepare() {
  chmod -R u+w "$app"
  rm -rf "${app:?}"/*
  cp "$exe" "$app/quorbel.exe"
  printf '%s' "$2" >"$app/QUORBEL.INI"
  case $1 in
    full) head -c $((exe_kb * 1024 + 1048576)) /dev/zero >"$app/filler" 2>/dev/null ;;
    read-only-ini) chmod a-w "$app/QUORBEL.INI" ;;
  esac
}

# The monitoring check, with no X display: the deadline of a scan with a
# dead drive (5 s) and Wine's start are all it may take.
check_deadline=60
# check_case NAME FOLDER SETTINGS ARGUMENT STATUS WORD [PROBLEM]: without
# PROBLEM, none is said.
check_case() {
  local name=$1 argument=$4 want=$5 word=$6 problem=${7:-} before=$failures
  prepare "$2" "$3"
  run "$argument" "" "$check_deadline"
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    fail "$name: still running after ${check_deadline} s (a window or a box waits?)"
    return
  fi
  [ "$status" -eq "$want" ] || fail "$name: exit status $status, not $want"
  if [ "$argument" = --check ]; then
    head -n 1 "$work/out" | grep -q "^QUORBEL $word - " ||
      fail "$name: the status line is not QUORBEL $word"
    if [ -n "$problem" ]; then
      head -n 1 "$work/out" | grep -qF "$problem" || fail "$name: the status line lacks '$problem'"
    elif grep -q 'QUORBEL\.\(LOG\|INI\)' "$work/out"; then
      fail "$name: a file's problem is said"
    fi
  else
    python3 - "$work/out" "$word" "$want" "$problem" <<'PY' || fail "$name: the JSON report"
import json, sys
doc = json.load(open(sys.argv[1], "rb"))
wrong = []
if doc["status"] != sys.argv[2] or doc["exit_status"] != int(sys.argv[3]):
    wrong.append("status %r %r" % (doc["status"], doc["exit_status"]))
if sys.argv[4] and not any(sys.argv[4] in p for p in doc["problems"]):
    wrong.append("no problem holds %r: %r" % (sys.argv[4], doc["problems"]))
if not sys.argv[4] and doc["problems"]:
    wrong.append("problems said: %r" % doc["problems"])
if not doc["drives"]:
    wrong.append("no drive")
if wrong:
    print("\n".join(wrong))
sys.exit(1 if wrong else 0)
PY
  fi
  [ ! -e "$app/QUORBEL.LOG" ] || fail "$name: QUORBEL.LOG written"
  printf '%s' "$3" | cmp -s - "$app/QUORBEL.INI" || fail "$name: QUORBEL.INI changed"
  [ "$failures" -ne "$before" ] || echo "ok: $name"
}

# A check writes nothing: a full disk and a read-only QUORBEL.INI are not
# its problems, and the read-only file's limits hold.
check_case "--check, full disk, C: critical" full "$critical_c" --check 2 CRITICAL
check_case "--json, full disk, C: critical" full "$critical_c" --json 2 CRITICAL
check_case "--check, read-only settings, C: critical" read-only-ini "$critical_c" --check 2 CRITICAL
check_case "--json, read-only settings, OK" read-only-ini "$no_limit" --json 0 OK
unreadable=$'[Alert]\r\nUsedPercent=high\r\n'
# The limit is off for the run; the others hold.
check_case "--check, a limit that cannot be read" writable "$unreadable" --check 0 OK \
  "[Alert] UsedPercent=high: not a share"
check_case "--json, a limit that cannot be read" writable "$unreadable$critical_c" --json 2 \
  CRITICAL "[Alert] UsedPercent=high: not a share"

# The desktop process starts with the first program a server runs, on that
# program's display: start afresh for the runs on the display.
"$(wineserver_of)" -k
"$(wineserver_of)" -w
"$(wineserver_of)" -p </dev/null >/dev/null 2>&1

# The plain run on a desktop: each file that cannot be written is one box
# (the log, then the settings at the close), each closed after its bound.
# x_case NAME FOLDER SETTINGS STATUS BOXES
x_case() {
  local name=$1 want=$4 deadline=$((check_deadline + $5 * box_seconds))
  prepare "$2" "$3"
  run x "$display" "$deadline"
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    fail "$name: still waiting after ${deadline} s, more than its boxes' bound of ${box_seconds} s each"
    return
  fi
  [ "$status" -eq "$want" ] || { fail "$name: exit status $status, not $want"; return; }
  # The run had its window: a log that fits was written.
  [ "$2" = full ] || [ -s "$app/QUORBEL.LOG" ] || { fail "$name: no log written"; return; }
  echo "ok: $name"
}

x_case "x, full disk, C: critical" full "$critical_c" 2 2
x_case "x, full disk" full "$no_limit" 3 2
x_case "x, read-only settings" read-only-ini "$no_limit" 3 1

[ "$failures" -eq 0 ]
