#!/usr/bin/env bash
# The program as a monitoring check, end to end: tmpfs volumes of known sizes
# in a private mount namespace, limits per drive, and what an engine and a
# script read back: the exit status, the status line, its performance data
# parsed to exact byte counts, the JSON report parsed with a real parser and
# compared field by field with statvfs; a mount point no text format likes;
# a log that cannot be written beside a critical drive; a plain run that
# prints nothing on standard output. Needs root for the mounts; exits 77
# (skipped) where it cannot have them.
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=${1:?usage: monitoring_check.sh PROGRAM}
program=$(readlink -f "$program")
here=$(cd "$(dirname "$0")" && pwd)
# Debian's python3, the one the test dependencies declare, before any other
# a user's PATH may put first.
PATH=/usr/bin:$PATH
need_programs python3

# shellcheck source=../../support/private_mounts.sh
. "$here/../../support/private_mounts.sh"
in_private_mount_namespace "$0" "$program"

# shellcheck source=../../support/tmpfs_work.sh
. "$here/../../support/tmpfs_work.sh"
tmpfs_work "$program" 1 4
odd=$'odd\n"quote"\\back\xff\xfe'
mkdir -p "$work/app" "$work/home" "$work/runtime" "$work/low" "$work/mid" "$work/high" "$work/$odd"
chmod 700 "$work/runtime"
mount -t tmpfs -o size=10m tmpfs "$work/low"
mount -t tmpfs -o size=20m tmpfs "$work/mid"
mount -t tmpfs -o size=40m tmpfs "$work/high"
mount -t tmpfs -o size=1m tmpfs "$work/$odd"
# About 30 %, 93 % and 99 % used.
head -c 3m /dev/zero >"$work/low/filler"
head -c 19500000 /dev/zero >"$work/mid/filler"
head -c 41200000 /dev/zero >"$work/high/filler"
cp "$program" "$work/app/quorbel"
ini="$work/app/QUORBEL.INI"
log="$work/app/QUORBEL.LOG"
out="$work/out"
err="$work/err"

# run ARGUMENTS...: one unattended run, no display; status in $status.
run() {
  (cd / && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_CONFIG_HOME= \
    XDG_RUNTIME_DIR="$work/runtime" timeout 30 "$work/app/quorbel" "$@") >"$out" 2>"$err"
  status=$?
}

monitor() { python3 "$here/monitor_output.py" "$@"; }

# --- JSON without limits: every field as statvfs has it ----------------------
printf '[SetUp]\r\nScanFixed=1\r\n' >"$ini"
run --json
# The host's own disks are listed too, and judged as the user's would be.
cp "$out" "$work/plain.json"
mismatches=$(monitor json-vs-statvfs "$out" "$work/low" "$work/mid" "$work/high" "$work/$odd") ||
  fail "JSON against statvfs: $mismatches"
host_states=$(python3 -c 'import json,sys; print(" ".join(sorted({d["state"] for d in json.load(open(sys.argv[1]))["drives"]})))' "$out")
[ "$host_states" = ok ] || fail "without limits some drive is not ok: $host_states"
[ "$status" -eq 0 ] || fail "--json without limits exited $status: $(cat "$err")"
[ -f "$log" ] || fail "--json wrote no log"
low=$(monitor letter "$out" "$work/low")
mid=$(monitor letter "$out" "$work/mid")
high=$(monitor letter "$out" "$work/high")
if [ -z "$low" ] || [ -z "$mid" ] || [ -z "$high" ]; then
  fail "letters: '$low' '$mid' '$high'"
  exit 1
fi
# The odd mount point travels whole: newline, quotes, backslash and the two
# bytes that are not UTF-8, each as U+FFFD.
python3 - "$out" <<'PY' || fail "the odd mount point did not come back"
import json, sys
paths = [d["path"] for d in json.load(open(sys.argv[1], "rb"))["drives"]]
sys.exit(0 if any(p.endswith('/odd\n"quote"\\back\ufffd\ufffd') for p in paths) else 1)
PY

# --- A plain run prints nothing on standard output ----------------------------
run x
[ "$status" -eq 0 ] || fail "plain run exited $status"
[ -s "$out" ] && fail "plain run printed on stdout: $(cat "$out")"

# --- Levels per drive: OK, then WARNING, then CRITICAL -------------------------
# status_case NAME EXPECTED_STATUS FIRST_LINE_PREFIX: the settings in $ini.
status_case() {
  run --check
  [ "$status" -eq "$2" ] || fail "$1: exited $status, expected $2: $(cat "$out" "$err")"
  first=$(head -n 1 "$out")
  [[ $first == "$3"* ]] || fail "$1: status line '$first', expected '$3…'"
}

printf '[SetUp]\r\nScanFixed=1\r\n[Alert %s:]\r\nUsedPercent=95\r\n' "$mid" >"$ini"
status_case ok 0 "QUORBEL OK - "

printf '[SetUp]\r\nScanFixed=1\r\n[Alert %s:]\r\nUsedPercent=90\r\n[Alert %s:]\r\nUsedPercent=50\r\nFreeBelow=1M\r\n' \
  "$mid" "$low" >"$ini"
status_case warning 1 "QUORBEL WARNING - $(monitor summary "$mid" "$work/mid") |"
[ "$(tail -n +2 "$out")" = "$mid: 93% used (limit 90%)" ] || fail "warning: long output $(tail -n +2 "$out")"
[ "$(cat "$err")" = "quorbel: $mid: 93% used (limit 90%)" ] || fail "warning: stderr $(cat "$err")"
mismatch=$(monitor perf-vs-statvfs "$out" "$mid" "$work/mid" 90 -) || fail "warning: $mismatch"

cat >"$ini" <<EOF2
[SetUp]
ScanFixed=1
[Alert]
UsedPercent=90
CriticalUsedPercent=97
[Alert $low:]
UsedPercent=20
CriticalUsedPercent=25
CriticalFreeBelow=5M
[Alert $mid:]
CriticalUsedPercent=92
[Alert $high:]
UsedPercent=0
EOF2
# The host's own disks get the defaults too: drop those they already reach.
host_critical=$(python3 -c '
import json,sys
print(" ".join(d["letter"] for d in json.load(open(sys.argv[1]))["drives"]
               if d["used_percent"] is not None and d["used_percent"] >= 90 and d["letter"] not in sys.argv[2:]))' \
  "$work/plain.json" "$low" "$mid" "$high")
for letter in $host_critical; do printf '[Alert %s:]\nUsedPercent=0\nCriticalUsedPercent=0\n' "$letter" >>"$ini"; done
status_case critical 2 "QUORBEL CRITICAL - $(monitor summary "$mid" "$work/mid"), $(monitor summary "$high" "$work/high"), $(monitor summary "$low" "$work/low") |"
# Long output: one line per drive at a level, critical ones first, each
# group in letter order; low is at 30 % and above its share, but 7.3 MB free
# is not under 5 MB: a warning only.
expected_long="$mid: 93% used (critical limit 92%)
$high: 99% used (critical limit 97%)
$low: 30% used (limit 20%)"
[ "$(tail -n +2 "$out")" = "$expected_long" ] || fail "critical: long output $(tail -n +2 "$out")"
# Levels in used bytes: high's warning is off; low's critical level holds
# a share and a floor, so it starts where both hold.
for case in "$low:$work/low:20:25+5000000" "$mid:$work/mid:90:92" "$high:$work/high:-:97"; do
  IFS=: read -r letter mount warn crit <<<"$case"
  mismatch=$(monitor perf-vs-statvfs "$out" "$letter" "$mount" "$warn" "$crit") || fail "critical: $mismatch"
done
# Every listed drive with figures has its performance data.
listed=$(python3 -c 'import json,sys; print(sum(1 for d in json.load(open(sys.argv[1]))["drives"] if d["total_bytes"] is not None))' "$work/plain.json")
[ "$(monitor perfdata "$out" | wc -l)" -eq "$listed" ] || fail "performance data for $(monitor perfdata "$out" | wc -l) of $listed drives"

# The same run as JSON: states and reasons per drive.
run --json
[ "$status" -eq 2 ] || fail "--json at critical exited $status"
python3 - "$out" "$low" "$mid" "$high" <<'PY' || fail "JSON states: $(cat "$out")"
import json, sys
doc = json.load(open(sys.argv[1]))
by = {d["letter"]: d for d in doc["drives"]}
low, mid, high = sys.argv[2:5]
want = {low: ("warning", "30% used (limit 20%)"), mid: ("critical", "93% used (critical limit 92%)"),
        high: ("critical", "99% used (critical limit 97%)")}
ok = doc["status"] == "CRITICAL" and doc["exit_status"] == 2
for letter, (state, reason) in want.items():
    ok = ok and by[letter]["state"] == state and by[letter]["reason"] == reason
ok = ok and by[low]["limits"] == {"warning": {"used_percent": 20, "free_below_bytes": None},
                                   "critical": {"used_percent": 25, "free_below_bytes": 5000000}}
ok = ok and by[high]["limits"]["warning"] == {"used_percent": None, "free_below_bytes": None}
sys.exit(0 if ok else 1)
PY

# --- A value that cannot be read: said once, that limit off --------------------
printf '[SetUp]\r\nScanFixed=1\r\n[Alert %s:]\r\nUsedPercent=75%%%%\r\nCriticalUsedPercent=91\r\n' "$mid" >"$ini"
status_case unreadable 2 "QUORBEL CRITICAL - $mid: 93% used"
[ "$(grep -c 'UsedPercent=75%%: not a share' "$err")" -eq 1 ] || fail "unreadable: stderr $(cat "$err")"
# and among the problems a monitor reads
grep -q "\[Alert $mid:\] UsedPercent=75%%: not a share" <(head -n 1 "$out") ||
  fail "unreadable: not in the status line: $(head -n 1 "$out")"
run --json
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); sys.exit(0 if any("UsedPercent=75%%: not a share" in p for p in d["problems"]) else 1)' "$out" ||
  fail "unreadable: not in --json's problems: $(cat "$out")"

# --- A log that cannot be written: the drive's state wins, the error is said ---
printf '[SetUp]\r\nScanFixed=1\r\n[Alert %s:]\r\nCriticalUsedPercent=95\r\n' "$high" >"$ini"
rm -f "$log"
mkdir "$log"
status_case log_error_critical 2 "QUORBEL CRITICAL - $high: 99% used"
grep -q "QUORBEL.LOG" <(head -n 1 "$out") || fail "log error not in the status line: $(head -n 1 "$out")"
printf '[SetUp]\r\nScanFixed=1\r\n' >"$ini"
status_case log_error_alone 3 "QUORBEL UNKNOWN - "
run --json
[ "$status" -eq 3 ] || fail "--json with a log error exited $status"
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); sys.exit(0 if d["status"]=="UNKNOWN" and len(d["problems"])==1 else 1)' "$out" ||
  fail "--json with a log error: $(cat "$out")"
rmdir "$log"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "monitoring check: all checks passed"
