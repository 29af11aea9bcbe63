#!/usr/bin/env bash
# The unattended run end to end, on drives of every type Wine can give:
#   unattended_drives_test.sh QUORBEL.EXE STATE_DIR BITS
# Each drive is a tmpfs of a known size, mounted in a mount namespace of this
# test's own, so the host's mounts are never touched; its letter's type comes
# from Wine's drive registry. The log must hold exactly the figures statvfs
# gives for each tmpfs. Needs root (for the mounts); skipped where it cannot run.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/wine/common.sh"

exe=$1 state=$2 bits=$3

skip() {
  echo "SKIPPED: $*"
  exit $SKIP_CODE
}

if [ "${1:-}" != --inside ]; then
  [ "$(id -u)" -eq 0 ] || skip "mounting the test drives needs root"
  unshare -m --propagation private true 2>/dev/null ||
    skip "no private mount namespace can be made here (unshare -m failed)"
  reason=$(loader_for "$bits") || skip "$reason"
  [ -d "$state/prefix" ] || { echo "no Wine prefix in $state" >&2; exit 1; }
  exec unshare -m --propagation private "$0" --inside "$@"
fi
shift
exe=$(realpath "$1") state=$(realpath "$2") bits=$3
loader=$(loader_for "$bits")

work=$(mktemp -d /tmp/quorbel-drives.XXXXXX)
cleanup() {
  WINEPREFIX=$work/prefix "$(wineserver_of)" -k 2>/dev/null
  umount "$work"/mnt/* "$WINEPREFIX/drive_c/quorbel" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A prefix of this test's own, so that its wineserver and drive manager run
# inside this namespace and see the mounts: linked from the run's prefix,
# with the registry copied so that ours can change it alone.
mkdir -p "$work/prefix"
cp -al "$state/prefix/drive_c" "$work/prefix/"
cp "$state/prefix"/*.reg "$state/prefix/.update-timestamp" "$work/prefix/"
mkdir "$work/prefix/dosdevices"
ln -s ../drive_c "$work/prefix/dosdevices/c:"
export WINEPREFIX=$work/prefix
unset DISPLAY

# letter  Wine type  tmpfs size  bytes written into it
drives=(
  "d hd 8m 3000000"
  "e floppy 1440k 100000"
  "f cdrom 3m 1234567"
  "g network 5m 0"
  "h ramdisk 6m 2500000"
)
mkdir -p "$work/mnt"
for drive in "${drives[@]}"; do
  read -r letter type size fill <<<"$drive"
  mkdir "$work/mnt/$letter"
  mount -t tmpfs -o "size=$size" "quorbel-$letter" "$work/mnt/$letter" || exit 1
  [ "$fill" -eq 0 ] || head -c "$fill" /dev/zero >"$work/mnt/$letter/data"
  ln -s "$work/mnt/$letter" "$WINEPREFIX/dosdevices/$letter:"
done
# Drives with no medium: the link leads nowhere.
ln -s "$work/mnt/no-disc" "$WINEPREFIX/dosdevices/i:"
ln -s "$work/mnt/no-diskette" "$WINEPREFIX/dosdevices/j:"

# One import for every value: each start of Wine costs seconds.
{
  printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Drives]\r\n'
  for drive in "${drives[@]}"; do
    read -r letter type _ <<<"$drive"
    printf '"%s:"="%s"\r\n' "$letter" "$type"
  done
  printf '"i:"="cdrom"\r\n"j:"="floppy"\r\n\r\n'
  # No window needs to be seen: Wine's display driver that draws nothing.
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]\r\n"Graphics"="null"\r\n'
} >"$WINEPREFIX/drive_c/drives.reg"
cd "$WINEPREFIX/drive_c" || exit 1
# Into the 64-bit view, which the drive manager reads: a 32-bit regedit on
# a 64-bit prefix would write them under Wow6432Node, where nothing looks.
run_captured "$loader" reg import 'C:\drives.reg' /reg:64 || exit 1
# The drive manager reads the types when it starts: start afresh, and keep
# it running for every case below.
"$(wineserver_of)" -k
"$(wineserver_of)" -w
"$(wineserver_of)" -p </dev/null >/dev/null 2>&1

# expected_line LETTER: the report line statvfs predicts for a tmpfs.
expected_line() {
  local blocks frsize avail total free free_share
  read -r blocks frsize avail < <(stat -f -c '%b %S %a' "$work/mnt/$1")
  total=$((blocks * frsize / 1000))
  free=$((avail * frsize / 1000))
  free_share=$((free * 100 / total))
  printf ' %s:  %9dk %9dk(%3d%%) %9dk(%3d%%)' "${1^^}" "$total" $((total - free)) \
    $((100 - free_share)) "$free" "$free_share"
}

app=$WINEPREFIX/drive_c/quorbel
mkdir -p "$app"
cp "$exe" "$app/quorbel.exe"

# run_program ARGUMENTS...: one run of the program in its directory.
run_program() { (cd "$app" && "$loader" 'C:\quorbel\quorbel.exe' "$@" >"$work/run.out" 2>&1); }

# The drive manager starts in the background with the first program; until
# it is up, Wine guesses drive types from the file system. Wait for it with
# an unattended run that lists every kind (a bounded number of tries).
printf '[SetUp]\r\nScanCDROM=1\r\n' >"$app/QUORBEL.INI"
for attempt in $(seq 20); do
  run_program x
  grep -q '^ I:  Disk Read Error' "$app/QUORBEL.LOG" 2>/dev/null && break
  if [ "$attempt" -eq 20 ]; then
    echo "the drive manager never reported the CD-ROM drives; the last run said:"
    cat "$work/run.out"
    exit 1
  fi
  sleep 0.5
done

failures=0
# run_case NAME FIXED REMOVABLE CDROM REMOTE UNKNOWN EXPECTED_LINES...
run_case() {
  local name=$1
  printf '[SetUp]\r\nScanFixed=%s\r\nScanRemovable=%s\r\nScanCDROM=%s\r\nScanRemote=%s\r\nScanUnknown=%s\r\n' \
    "$2" "$3" "$4" "$5" "$6" >"$app/QUORBEL.INI"
  shift 6
  rm -f "$app/QUORBEL.LOG"
  run_program x
  local expected actual
  expected=$(printf '%s\r\n' "Drive   Total       Used             Free" "$@")
  actual=$(cat "$app/QUORBEL.LOG" 2>/dev/null)
  # C: is the host's disk, whose figures move while we look: only its form.
  actual=$(sed -E 's/^ C:  +[0-9]+k +[0-9]+k\( *[0-9]+%\) +[0-9]+k\( *[0-9]+%\)\r$/ C:  <figures>\r/' <<<"$actual")
  if [ "$actual" == "$expected" ]; then
    echo "ok: $name"
  else
    echo "FAILED: $name"
    diff <(echo "$expected" | cat -A) <(echo "$actual" | cat -A)
    cat "$work/run.out"
    failures=$((failures + 1))
  fi
  { grep -q '^ScanFixed=' "$app/QUORBEL.INI" && grep -q '^\[Window\]' "$app/QUORBEL.INI"; } ||
    { echo "FAILED: $name: settings not written at close"; failures=$((failures + 1)); }
}

nodrive() { local l; for l in "$@"; do printf ' %s:  No drive\n' "$l"; done; }
mapfile -t unused < <(nodrive A B K L M N O P Q R S T U V W X Y Z)

run_case "every box: every drive measured" 1 1 1 1 1 \
  "${unused[@]:0:2}" " C:  <figures>" \
  "$(expected_line d)" "$(expected_line e)" "$(expected_line f)" "$(expected_line g)" \
  "$(expected_line h)" " I:  Disk Read Error" " J:  Disk Read Error" "${unused[@]:2}"

run_case "hard disks only: fixed and RAM disks" 1 0 0 0 0 \
  " C:  <figures>" "$(expected_line d)" "$(expected_line h)"

run_case "removable and CD-ROM: with and without a medium" 0 1 1 0 0 \
  "$(expected_line e)" "$(expected_line f)" " I:  Disk Read Error" " J:  Disk Read Error"

run_case "no box: the header alone" 0 0 0 0 0

# The fullness limit: the network drive G, listed alone, filled to the brim.
# run_status SETTINGS: one unattended run; its exit status in $status (Task
# Scheduler's last run result) and its log in $log.
run_status() {
  printf '%s' "$1" >"$app/QUORBEL.INI"
  rm -f "$app/QUORBEL.LOG"
  run_program x
  status=$?
  log=$(cat "$app/QUORBEL.LOG" 2>/dev/null)
}
check_status() {  # NAME WANTED
  if [ "$status" -eq "$2" ]; then
    echo "ok: $1"
  else
    echo "FAILED: $1: exit code $status, not $2"
    cat "$work/run.out"
    failures=$((failures + 1))
  fi
}
remote_only=$'[SetUp]\r\nScanFixed=0\r\nScanRemovable=0\r\nScanCDROM=0\r\nScanRemote=1\r\nScanUnknown=0\r\n'
limit=$'[Alert]\r\nUsedPercent=90\r\n'

run_status "$remote_only$limit"
check_status "limit on, drive nearly empty" 0
head -c 6m /dev/zero >"$work/mnt/g/filler" 2>/dev/null
run_status "$remote_only"
check_status "full drive, no limit" 0
log_without_limit=$log
run_status "$remote_only$limit"
check_status "full drive over the limit: a warning" 1
if [ "$log" != "$log_without_limit" ] || ! grep -q '^ G: .*(100%)' <<<"$log"; then
  echo "FAILED: the limit changed the log:"
  diff <(echo "$log_without_limit" | cat -A) <(echo "$log" | cat -A)
  failures=$((failures + 1))
fi
{ grep -q $'^UsedPercent=90\r$' "$app/QUORBEL.INI" && grep -q '^ScanRemote=1' "$app/QUORBEL.INI"; } ||
  { echo "FAILED: the settings lost the limit: $(cat -A "$app/QUORBEL.INI")"; failures=$((failures + 1)); }
run_status "$remote_only"$'[Alert]\r\nUsedPercent=101\r\n'
check_status "limit off (101)" 0
run_status "$remote_only"$'[Alert]\r\nUsedPercent=90\r\nCriticalUsedPercent=99\r\n'
check_status "full drive over the critical limit" 2

# --- As a monitoring check: the status line and the JSON on standard output --
# run_monitor ARGUMENTS...: the program's standard output alone in
# $work/stdout, its standard error in $work/run.out.
run_monitor() {
  rm -f "$app/QUORBEL.LOG"
  (cd "$app" && "$loader" 'C:\quorbel\quorbel.exe' "$@" >"$work/stdout" 2>"$work/run.out")
  status=$?
}
expect() {  # NAME CONDITION_STATUS
  if [ "$2" -eq 0 ]; then
    echo "ok: $1"
  else
    echo "FAILED: $1"
    cat "$work/stdout" "$work/run.out"
    failures=$((failures + 1))
  fi
}
# share_of LETTER: the used share df gives the tmpfs, rounded up.
share_of() {
  local blocks frsize avail used
  read -r blocks frsize avail < <(stat -f -c '%b %S %a' "$work/mnt/$1")
  used=$((blocks - avail))
  echo $(((used * 100 + blocks - 1) / blocks))
}
# G: (full) at its critical level, D: at its warning level. The boxes say
# nothing to a check: it covers shares and drives with a medium whatever
# they say, and leaves the empty ones out.
settings=$'[SetUp]\r\nScanFixed=0\r\nScanRemovable=0\r\nScanCDROM=0\r\nScanRemote=0\r\nScanUnknown=0\r\n[Alert G:]\r\nCriticalUsedPercent=99\r\n[Alert D:]\r\nUsedPercent=30\r\n'
printf '%s' "$settings" >"$app/QUORBEL.INI"
rm -f "$app/QUORBEL.LOG"
# Nothing written: the program's folder read-only, even for root.
mount --bind "$app" "$app" && mount -o remount,bind,ro "$app" || exit 1
run_monitor --check
first=$(head -n 1 "$work/stdout")
[ "$status" -eq 2 ] && [[ $first == "QUORBEL CRITICAL - G:\\ 100% used, "*", D:\\ $(share_of d)% used, "*" | "* ]]
expect "--check: status 2 and the status line, drives named by their roots" $?
[ ! -e "$app/QUORBEL.LOG" ] && printf '%s' "$settings" | cmp -s - "$app/QUORBEL.INI" &&
  [ "$(LC_ALL=C ls "$app")" = "$(printf 'QUORBEL.INI\nquorbel.exe')" ]
expect "--check: no log, the settings as they were, from a read-only folder" $?
# Performance data: the tmpfs's used bytes and total exactly as statvfs has them.
for letter in d g h e f; do
  read -r blocks frsize avail < <(stat -f -c '%b %S %a' "$work/mnt/$letter")
  total=$((blocks * frsize))
  used=$((total - avail * frsize))
  grep -qF "'${letter^^}:\\'=${used}B;" <(head -n 1 "$work/stdout") &&
    grep -q "=${used}B;[0-9]*;[0-9]*;0;${total}\( \|$\)" <(head -n 1 "$work/stdout")
  expect "--check: ${letter^^}:\\ used ${used}B of ${total}" $?
done
! grep -qE "'[IJ]:" <(head -n 1 "$work/stdout")
expect "--check: the empty drives left out" $?
[ "$(tail -n +2 "$work/stdout")" = "$(printf 'G:\\ 100%% used (critical limit 99%%)\nD:\\ %s%% used (limit 30%%)' "$(share_of d)")" ]
expect "--check: one long-output line per drive at a level" $?

run_monitor --json --include-type cdrom --include-type=removable
[ "$status" -eq 2 ]
expect "--json: status 2" $?
python3 - "$work/stdout" "$work/mnt" <<'PY'
import json, os, sys
doc = json.load(open(sys.argv[1], "rb"))
by = {d["letter"]: d for d in doc["drives"]}
problems = []
if doc["status"] != "CRITICAL" or doc["exit_status"] != 2:
    problems.append("status %r %r" % (doc["status"], doc["exit_status"]))
kinds = {"D": "hard disk", "E": "removable", "F": "cd-rom", "G": "network", "H": "ram disk"}
for letter, kind in kinds.items():
    drive = by.get(letter)
    if drive is None:
        problems.append("%s: not listed" % letter)
        continue
    st = os.statvfs(os.path.join(sys.argv[2], letter.lower()))
    total = st.f_blocks * st.f_frsize
    free = st.f_bavail * st.f_frsize
    want = {"name": letter + ":\\", "kind": kind, "path": letter + ":\\", "filesystem": None,
            "total_bytes": total, "free_bytes": free, "used_bytes": total - free}
    for key, value in want.items():
        if drive[key] != value:
            problems.append("%s: %s is %r, not %r" % (letter, key, drive[key], value))
if by["G"]["state"] != "critical" or by["D"]["state"] != "warning" or by["H"]["state"] != "ok":
    problems.append("states %r" % {l: d["state"] for l, d in by.items()})
# Wine mounts no volume in a folder: the volumes' own listing adds no drive
# and takes none of the letters' away.
unlettered = [d for d in doc["drives"] if d["letter"] is None]
if unlettered:
    problems.append("drives without a letter: %r" % unlettered)
# The optical and removable drives with nothing in them, asked for: normal,
# no alert.
for letter in ("I", "J"):
    if by.get(letter, {}).get("state") != "no medium":
        problems.append("%s: %r" % (letter, by.get(letter)))
print("\n".join(problems))
sys.exit(1 if problems else 0)
PY
expect "--json: every drive's fields against statvfs" $?

# levels_of ARGUMENTS...: each listed drive's state in $levels,
# "D:ok G:critical ...", the status in $status.
levels_of() {
  run_monitor --json "$@"
  levels=$(python3 -c 'import json,sys; print(" ".join("%s:%s" % (d["letter"], d["state"]) for d in json.load(open(sys.argv[1]))["drives"] if d["letter"] in ("D", "G", "H")))' "$work/stdout")
}
levels_of
[ "$levels" = "D:warning G:critical H:ok" ]
expect "the file's levels: D: warns at 30%, G: is critical at 99%" $?
levels_of -w 95%
[ "$levels" = "D:ok G:critical H:ok" ] && [ "$status" -eq 2 ]
expect "-w on the command line wins over the file's warning level" $?
levels_of -w 95% -c 100G
[ "$levels" = "D:critical G:critical H:critical" ]
expect "-c as a free floor on the command line wins over the file's critical level" $?
levels_of -w 95% -c 100%
[ "$levels" = "D:ok G:warning H:ok" ] && [ "$status" -eq 1 ]
expect "-c 100%: the file's 99% no longer holds for the full G:" $?

run_monitor --check -p 'd:/' -p "H:\\"
[ "$status" -eq 1 ] && grep -qF "'D:\\'=" "$work/stdout" && grep -qF "'H:\\'=" "$work/stdout" &&
  [ "$(head -n 1 "$work/stdout" | grep -o "'[A-Z]:\\\\'=" | wc -l)" -eq 2 ]
expect "-p: only the roots named" $?
run_monitor --check -p "K:\\" -p 'C:\nowhere'
[ "$status" -eq 2 ] && [[ $(head -n 1 "$work/stdout") == "QUORBEL CRITICAL - K:\\ not mounted, C:\\nowhere not mounted"* ]]
expect "-p of a letter with no drive and of a folder no volume is mounted in: CRITICAL" $?
run_monitor --json -t 1 -p "G:\\"
[ "$status" -eq 2 ] && grep -q '"G"' "$work/stdout"
expect "-t: a deadline of one second" $?
run_monitor --check --exclude-type remote --exclude-path "d:\\" --exclude-type=RAMDISK
[ "$status" -eq 0 ] && ! grep -qE "'[DGH]:" "$work/stdout" && grep -qF "'E:\\'=" "$work/stdout"
expect "--exclude-type and --exclude-path leave drives out" $?

for refused in "--check --chek" "--json -t 0" "--check --include-type ext4" "--chek"; do
  # shellcheck disable=SC2086 # one word each
  run_monitor $refused
  [ "$status" -eq 3 ] && [ ! -s "$work/stdout" ] && grep -q '^quorbel: usage: quorbel --check' "$work/run.out"
  expect "$refused: refused with the usage on standard error, status 3" $?
done
run_monitor --help
[ "$status" -eq 0 ] && grep -q '^usage: quorbel --check' "$work/stdout" && grep -q 'cdrom' "$work/stdout"
expect "--help on standard output, the drive kinds named" $?
run_monitor --check --version
[ "$status" -eq 0 ] && grep -q '^quorbel [0-9]' "$work/stdout"
expect "--version with --check: the version alone" $?
[ ! -e "$app/QUORBEL.LOG" ] && printf '%s' "$settings" | cmp -s - "$app/QUORBEL.INI"
expect "no check wrote a file" $?
umount "$app" || exit 1

rm -f "$work/mnt/g/filler"

[ "$failures" -eq 0 ]
