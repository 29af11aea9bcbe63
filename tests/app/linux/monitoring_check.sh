#!/usr/bin/env bash
# The program as a monitoring check, end to end: tmpfs volumes of known sizes
# in a private mount namespace, levels from the settings file and the command
# line, and what an engine and a script read back: the exit status, the
# status line, its performance data parsed to exact byte counts, the JSON
# report parsed with a real parser and compared field by field with statvfs
# as df counts; a mount point no text format likes; 30 more filesystems, all
# named; a path that is not mounted; options it does not know; a check with
# no home and a program directory it cannot write, which writes no file at
# all; a plain run that prints nothing on standard output. Needs root for
# the mounts; exits 77 (skipped) where it cannot have them.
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

# The volumes as made above, in tmpfs's 4 kB pages: what the program must
# report of them is written out below, never worked out from statvfs.
expect_sized() {  # VOLUME TOTAL USED
  local found
  found=$(monitor sized "$work/$1" "$2" "$3") || fail "$found"
}
expect_sized low 10485760 3145728
expect_sized mid 20971520 19501056
expect_sized high 41943040 41201664
expect_sized "$odd" 1048576 0

# --- JSON without limits: every field as statvfs has it ----------------------
printf '[SetUp]\r\nScanFixed=1\r\n' >"$ini"
run --json
cp "$out" "$work/plain.json"
drives=$(monitor drives "$out" "$work/low" "$work/mid" "$work/high" "$work/$odd") ||
  fail "JSON: $drives"
[ "$drives" = "ram disk tmpfs 10485760 7340032 3145728 30
ram disk tmpfs 20971520 1470464 19501056 93
ram disk tmpfs 41943040 741376 41201664 99
ram disk tmpfs 1048576 1048576 0 0" ] || fail "JSON: the drives' figures are $drives"
host_states=$(python3 -c 'import json,sys; print(" ".join(sorted({d["state"] for d in json.load(open(sys.argv[1]))["drives"]})))' "$out")
[ "$host_states" = ok ] || fail "without limits some filesystem is not ok: $host_states"
[ "$status" -eq 0 ] || fail "--json without limits exited $status: $(cat "$err")"
[ -e "$log" ] && fail "--json wrote a log"
# The odd mount point travels whole: newline, quotes, backslash and the two
# bytes that are not UTF-8, each as U+FFFD.
python3 - "$out" <<'PY' || fail "the odd mount point did not come back"
import json, sys
names = [d["name"] for d in json.load(open(sys.argv[1], "rb"))["drives"]]
sys.exit(0 if any(p.endswith('/odd\n"quote"\\back\ufffd\ufffd') for p in names) else 1)
PY

# --- A plain run prints nothing on standard output ----------------------------
run x
[ "$status" -eq 0 ] || fail "plain run exited $status"
[ -s "$out" ] && fail "plain run printed on stdout: $(cat "$out")"
rm -f "$log"

# --- Levels: the file's, and the command line's over them -----------------------
# status_case NAME EXPECTED_STATUS FIRST_LINE_PREFIX ARGUMENTS...: the
# settings in $ini.
status_case() {
  local name=$1 expected=$2 prefix=$3
  shift 3
  run --check "$@"
  [ "$status" -eq "$expected" ] || fail "$name: exited $status, expected $expected: $(cat "$out" "$err")"
  first=$(head -n 1 "$out")
  [[ $first == "$prefix"* ]] || fail "$name: status line '$first', expected '$prefix…'"
}
only=(-p "$work/low" -p "$work/mid" -p "$work/high")

printf '[SetUp]\r\nScanFixed=1\r\n[Alert]\r\nUsedPercent=95\r\n' >"$ini"
status_case ok 0 "QUORBEL OK - 2 drives within their limits |" -p "$work/low" -p "$work/mid"
[ -s "$err" ] && fail "ok: said on stderr: $(cat "$err")"

low="$work/low 30% used, 7.3 MB free"
mid="$work/mid 93% used, 1.4 MB free"
high="$work/high 99% used, 741 kB free"
status_case warning 1 "QUORBEL WARNING - $mid |" -p "$work/mid" -w 90%
[ "$(tail -n +2 "$out")" = "$work/mid 93% used (limit 90%)" ] || fail "warning: long output $(tail -n +2 "$out")"
grep -qxF "$work/mid 19501056 18874368  0 20971520" <(monitor perfdata "$out") ||
  fail "warning: performance data $(monitor perfdata "$out")"

# The command line wins over the file: its critical share and floor (both
# must hold) and its warning share; the file's levels stay for what the
# command line does not give.
cat >"$ini" <<EOF2
[SetUp]
ScanFixed=1
[Alert]
UsedPercent=20
CriticalUsedPercent=50
EOF2
status_case file_levels 2 "QUORBEL CRITICAL - $mid, $high, $low |" "${only[@]}"
status_case command_line 2 "QUORBEL CRITICAL - $high, $low, $mid |" \
  "${only[@]}" -c 97% --critical=1M -w 25%
# Long output: critical first; mid's 93 % is under 97 %: a warning, as low.
expected_long="$work/high 99% used, 741 kB free (critical limit 97% and under 1 MB free)
$work/low 30% used (limit 25%)
$work/mid 93% used (limit 25%)"
[ "$(tail -n +2 "$out")" = "$expected_long" ] || fail "command line: long output $(tail -n +2 "$out")"
# The levels in used bytes: 25 % of the room, and for critical the larger of
# 97 % of it and all but 1 MB.
[ "$(monitor perfdata "$out")" = "$work/low 3145728 2621440 10171187 0 10485760
$work/mid 19501056 5242880 20342374 0 20971520
$work/high 41201664 10485760 40943040 0 41943040" ] ||
  fail "command line: performance data $(monitor perfdata "$out")"

# The same run as JSON: states and reasons per filesystem.
run --json "${only[@]}" -c 97% --critical=1M -w 25%
[ "$status" -eq 2 ] || fail "--json at critical exited $status"
python3 - "$out" "$work" <<'PY' || fail "JSON states: $(cat "$out")"
import json, sys
doc = json.load(open(sys.argv[1]))
by = {d["name"]: d for d in doc["drives"]}
work = sys.argv[2]
want = {work + "/low": ("warning", "30% used (limit 25%)"),
        work + "/high": ("critical", "99% used, 741 kB free (critical limit 97% and under 1 MB free)")}
ok = doc["status"] == "CRITICAL" and doc["exit_status"] == 2 and len(by) == 3
for name, (state, reason) in want.items():
    ok = ok and by[name]["state"] == state and by[name]["reason"] == reason
ok = ok and by[work + "/high"]["limits"] == {
    "warning": {"used_percent": 25, "free_below_bytes": None},
    "critical": {"used_percent": 97, "free_below_bytes": 1000000}}
sys.exit(0 if ok else 1)
PY

# --- A value in the file that cannot be read: said once, that limit off --------
printf '[SetUp]\r\nScanFixed=1\r\n[Alert]\r\nUsedPercent=75%%%%\r\nCriticalUsedPercent=91\r\n' >"$ini"
status_case unreadable 2 "QUORBEL CRITICAL - $work/mid 93% used" "${only[@]}"
[ "$(grep -c 'UsedPercent=75%%: not a share' "$err")" -eq 1 ] || fail "unreadable: stderr $(cat "$err")"
# and among the problems a monitor reads
grep -q "\[Alert\] UsedPercent=75%%: not a share" <(head -n 1 "$out") ||
  fail "unreadable: not in the status line: $(head -n 1 "$out")"
run --json
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); sys.exit(0 if any("UsedPercent=75%%: not a share" in p for p in d["problems"]) else 1)' "$out" ||
  fail "unreadable: not in --json's problems: $(cat "$out")"

# --- A path that is not a mount point: critical, never its parent's figures ------
mkdir -p "$work/not-mounted"
printf '[SetUp]\r\nScanFixed=1\r\n' >"$ini"
status_case not_mounted 2 "QUORBEL CRITICAL - $work/not-mounted not mounted |" -p "$work/not-mounted" -p "$work/low"
monitor perfdata "$out" >"$work/perf"
grep -q "^$work/not-mounted " "$work/perf" && fail "not mounted: figures for it: $(head -n 1 "$out")"
run --json -p "$work/not-mounted/"
python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))["drives"]
sys.exit(0 if len(d) == 1 and d[0]["name"] == sys.argv[2] and d[0]["state"] == "error"
         and d[0]["reason"] == "not mounted" and d[0]["total_bytes"] is None else 1)' "$out" "$work/not-mounted" ||
  fail "not mounted as JSON: $(cat "$out")"

# --- 30 more filesystems: every one named, one of them full ----------------------
mkdir "$work/many"
mount -t tmpfs -o size=1m tmpfs "$work/many"
for i in $(seq 1 30); do
  mkdir "$work/many/m$i"
  mount -t tmpfs -o size=100k tmpfs "$work/many/m$i"
done
head -c 100k /dev/zero >"$work/many/m27/filler" 2>/dev/null
status_case many 2 "QUORBEL CRITICAL - " -c 95%
[[ $(head -n 1 "$out") == *", $work/many/m27 100% used, 0 B free"* ]] || fail "many: m27 not critical"
monitor perfdata "$out" >"$work/perf"
for i in $(seq 1 30); do
  grep -q "^$work/many/m$i " "$work/perf" || fail "many: no performance data for m$i"
done
run --check --exclude-path "$work/many/*" -c 95%
grep -q "$work/many/m" "$out" && fail "--exclude-path kept some: $(head -n 1 "$out")"
run --check --exclude-type tmpfs
grep -q "'$work" "$out" && fail "--exclude-type tmpfs kept some: $(head -n 1 "$out")"
umount -R "$work/many"

# --- Options it does not know, and the ones that run nothing --------------------
for bad in "--chek" "--check --warnig 90%" "--json -x" "--check -w 90" "--check -t 0"; do
  # shellcheck disable=SC2086  # the words are the arguments
  run $bad
  [ "$status" -eq 3 ] || fail "'$bad': exited $status"
  [ -s "$out" ] && fail "'$bad': printed on stdout: $(cat "$out")"
  grep -q '^quorbel: usage: quorbel --check' "$err" || fail "'$bad': no usage line: $(cat "$err")"
done
[ -e "$log" ] && fail "an option refused still wrote the log"
for asked in "--help" "--check --help" "--version" "--json --version"; do
  # shellcheck disable=SC2086
  run $asked
  [ "$status" -eq 0 ] || fail "'$asked': exited $status"
  grep -q "usage: quorbel\|^quorbel [0-9]" "$out" || fail "'$asked': stdout $(cat "$out")"
  [ -s "$err" ] && fail "'$asked': said on stderr $(cat "$err")"
done
[ -e "$log" ] && fail "--help or --version wrote the log"

# --- No home, and a program directory nobody may write: a result, no file -------
printf '[SetUp]\r\nScanFixed=1\r\n[Alert]\r\nCriticalUsedPercent=95\r\n' >"$ini"
chmod 0444 "$ini"
chmod 0555 "$work/app"
# What the unprivileged user owns afterwards in every place it may write:
# the directories open to all, and the scratch tmpfs (open to all too).
written_by_nobody() {
  local places=() place
  for place in /tmp /var/tmp /dev/shm /run/lock /run/user "$work"; do
    [ -d "$place" ] && places+=("$place")
  done
  find "${places[@]}" -xdev -user 65534 -newer "$ini" 2>/dev/null | sort -u
}
before=$(written_by_nobody)
for form in --check --json; do
  (cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u XDG_CONFIG_HOME HOME=/nonexistent \
    setpriv --reuid=65534 --regid=65534 --clear-groups timeout 30 "$work/app/quorbel" "$form" \
    -p "$work/high" -p "$work/low") >"$out" 2>"$err"
  status=$?
  [ "$status" -eq 2 ] || fail "no home, $form: exited $status: $(cat "$out" "$err")"
  [ -s "$err" ] && fail "no home, $form: said $(cat "$err")"
done
grep -q '"name": "'"$work"'/high".*' "$out" || fail "no home: JSON $(cat "$out")"
after=$(written_by_nobody)
[ "$before" = "$after" ] || fail "no home: files written: $(comm -13 <(echo "$before") <(echo "$after"))"
[ -e "$log" ] && fail "no home: a log was written"
chmod 0755 "$work/app"
chmod 0644 "$ini"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "monitoring check: all checks passed"
