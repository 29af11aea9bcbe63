#!/usr/bin/env bash
# The program against the best-known disk check, check_disk from Debian's
# monitoring-plugins-basic, on the same tmpfs volumes with the same limits
# (where the two define a limit the same way: a used share against a free
# share, a floor in bytes), given in the settings file and on the command
# line: the same state for every volume. On an ext4 image with blocks kept
# for root, the same figures as df and check_disk. Then a share whose FUSE
# server has stopped: the program answers CRITICAL within its deadline while
# check_disk is still waiting (bounded by timeout, and ended by the test),
# and with the share's type excluded it never touches it. Needs root for the
# mounts; exits 77 (skipped) where it cannot have them, check_disk or FUSE.
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=${1:?usage: check_disk_peer.sh PROGRAM}
program=$(readlink -f "$program")
here=$(cd "$(dirname "$0")" && pwd)
check_disk=/usr/lib/nagios/plugins/check_disk
[ -x "$check_disk" ] || skip "check_disk is not installed (monitoring-plugins-basic)"
# Debian's python3, the one the test dependencies declare, before any other
# a user's PATH may put first.
PATH=/usr/bin:$PATH
need_programs python3 timeout

# shellcheck source=../../support/private_mounts.sh
. "$here/../../support/private_mounts.sh"
in_private_mount_namespace "$0" "$program"
# shellcheck source=../../support/dead_fuse_mount.sh
. "$here/../../support/dead_fuse_mount.sh"

# shellcheck source=../../support/tmpfs_work.sh
. "$here/../../support/tmpfs_work.sh"
peer_pid=
tmpfs_work_cleanup() {
  [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null
  dead_mount_release_all
  [ -n "$peer_pid" ] && wait "$peer_pid" 2>/dev/null
}
tmpfs_work "$program" 1 4
mkdir -p "$work/app" "$work/runtime" "$work/back" "$work/share"
chmod 700 "$work/runtime"
cp "$program" "$work/app/quorbel"
ini="$work/app/QUORBEL.INI"
# 10 MiB volumes about 30 %, 85 % and 97 % used: well away from every limit
# below, where the two programs' roundings could differ.
for fill in 30 85 97; do
  mkdir "$work/v$fill"
  mount -t tmpfs -o size=10m tmpfs "$work/v$fill"
  head -c $((10485760 * fill / 100)) /dev/zero >"$work/v$fill/filler"
done

run() {
  (cd / && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work" XDG_RUNTIME_DIR="$work/runtime" \
    timeout 30 "$work/app/quorbel" "$@")
}

# state_of JSON MOUNT: the drive's state as a plugin status (0 to 2).
state_of() {
  python3 -c '
import json, sys
codes = {"ok": 0, "no medium": 0, "warning": 1, "critical": 2, "error": 2}
for drive in json.load(open(sys.argv[1]))["drives"]:
    if drive["path"] == sys.argv[2]:
        print(codes[drive["state"]])' "$1" "$2"
}

# compare NAME QUORBEL_ALERT_SECTION QUORBEL_OPTIONS CHECK_DISK_OPTIONS...:
# the levels in the settings file, or on the command line (split at blanks).
compare() {
  local name=$1 section=$2 options=$3 fill ours theirs
  shift 3
  printf '[SetUp]\r\nScanFixed=1\r\n[Alert]\r\n%s' "$section" >"$ini"
  # shellcheck disable=SC2086  # the options are words
  run --json $options >"$work/json" 2>/dev/null
  for fill in 30 85 97; do
    ours=$(state_of "$work/json" "$work/v$fill")
    "$check_disk" "$@" -p "$work/v$fill" >"$work/peer" 2>&1
    theirs=$?
    [ "$ours" = "$theirs" ] ||
      fail "$name, $fill % used: quorbel says $ours, check_disk $theirs ($(cat "$work/peer"))"
  done
}

compare "shares" $'UsedPercent=80\r\nCriticalUsedPercent=95\r\n' "" -w 20% -c 5%
compare "floors" $'FreeBelow=3000k\r\nCriticalFreeBelow=1000k\r\n' "" -u bytes -w 3000000 -c 1000000
compare "warning share only" $'UsedPercent=50\r\n' "" -w 50% -c 0%
compare "critical floor only" $'CriticalFreeBelow=2M\r\n' "" -u bytes -w 0 -c 2000000
# The command line's levels over other ones in the file.
compare "shares given" $'UsedPercent=10\r\nCriticalUsedPercent=20\r\n' "-w 80% -c 95%" -w 20% -c 5%
compare "floors given" $'UsedPercent=10\r\n' "-w 3000k -c 1M" -u bytes -w 3000000 -c 1000000

# --- Blocks kept for root: the figures df and check_disk give ------------------
# The image lives on a tmpfs of its own, large enough to hold it whole.
mkdir "$work/image" "$work/ext4"
mount -t tmpfs -o size=40m tmpfs "$work/image"
if command -v mkfs.ext4 >/dev/null && truncate -s 32M "$work/image/ext4.img" 2>/dev/null &&
  mkfs.ext4 -q -F -m 20 "$work/image/ext4.img" 2>/dev/null &&
  mount -o loop "$work/image/ext4.img" "$work/ext4" 2>/dev/null; then
  head -c 15000000 /dev/zero >"$work/ext4/filler"
  sync -f "$work/ext4/filler"
  run --json -p "$work/ext4" >"$work/json" 2>/dev/null
  run --check -p "$work/ext4" >"$work/out" 2>/dev/null
  "$check_disk" -u bytes -w 10% -c 5% -p "$work/ext4" >"$work/peer" 2>&1
  df -B1 --output=size,used,avail,pcent "$work/ext4" | tail -n 1 >"$work/df"
  mismatch=$(python3 - "$work/json" "$work/out" "$work/peer" "$work/df" <<'PY'
import json, re, sys
drive = json.load(open(sys.argv[1]))["drives"][0]
ours = open(sys.argv[2]).readline()
peer = open(sys.argv[3]).readline()
size, used, avail, pcent = open(sys.argv[4]).read().split()
problems = []
want = {"total_bytes": int(size), "used_bytes": int(used), "free_bytes": int(avail),
        "used_percent": int(pcent.rstrip("%"))}
for key, value in want.items():
    if drive[key] != value:
        problems.append("%s %r, df %r" % (key, drive[key], value))
their_used = re.search(r"'?[^ ']*'?=(\d+)B;", peer.split("|", 1)[1]).group(1)
our_used = re.search(r"=(\d+)B;", ours.split("|", 1)[1]).group(1)
if our_used != their_used or int(our_used) != int(used):
    problems.append("used in performance data %s, check_disk %s, df %s" % (our_used, their_used, used))
print("; ".join(problems))
sys.exit(1 if problems else 0)
PY
  ) || fail "ext4 with blocks kept for root: $mismatch"
  umount "$work/ext4"
else
  echo "no ext4 image here (mkfs.ext4 or a loop device missing): its figures are not compared"
fi

# --- A share whose server has stopped ---------------------------------------
why=$(dead_mount_available) || skip "$why"
fuse_mount_start "$work/back" "$work/share" || skip "bindfs would not mount"
fuse_server_stop "$work/share" || fail "could not stop the share's server"
printf '[SetUp]\r\nScanFixed=1\r\n' >"$ini"
timeout 60 "$check_disk" -w 10% -c 5% -p "$work/share" >"$work/peer" 2>&1 &
peer_pid=$!
started=$(date +%s%N)
run --check >"$work/out" 2>/dev/null
status=$?
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
[ "$status" -eq 2 ] || fail "dead share: quorbel exited $status: $(cat "$work/out")"
grep -q "^QUORBEL CRITICAL - $work/share cannot be read" "$work/out" ||
  fail "dead share: status line $(head -n 1 "$work/out")"
[ "$elapsed_ms" -lt 10000 ] || fail "dead share: quorbel took $elapsed_ms ms"
if kill -0 "$peer_pid" 2>/dev/null; then
  echo "check_disk still waiting after quorbel answered in $elapsed_ms ms"
else
  wait "$peer_pid"
  fail "check_disk ended (status $?) before quorbel: $(cat "$work/peer")"
fi
# Its type excluded, the dead share is never asked: no child waits on it,
# so even a deadline of an hour does not hold the check.
share_type=$(findmnt -n -o FSTYPE "$work/share")
run --check --exclude-type "$share_type" -t 3600 >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || fail "dead share excluded ($share_type): exited $status: $(cat "$work/out" "$work/err")"
grep -q "$work/share" "$work/out" && fail "dead share excluded: named $(head -n 1 "$work/out")"
# A request the stopped server holds keeps check_disk until it answers:
# resume the server before waiting for it.
kill "$peer_pid" 2>/dev/null
dead_mount_release_all
wait "$peer_pid" 2>/dev/null
peer_pid=

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "check_disk peer: the same states, and an answer while it still waits"
