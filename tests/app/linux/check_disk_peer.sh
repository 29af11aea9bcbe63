#!/usr/bin/env bash
# The program against the best-known disk check, check_disk from Debian's
# monitoring-plugins-basic, on the same tmpfs volumes with the same limits
# (where the two define a limit the same way: a used share against a free
# share, a floor in bytes): the same state for every volume. Then a share
# whose FUSE server has stopped: the program answers CRITICAL within its
# deadline while check_disk is still waiting (bounded by timeout, and ended
# by the test). Needs root for the mounts; exits 77 (skipped) where it cannot
# have them, check_disk or FUSE.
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

# case NAME QUORBEL_ALERT_SECTION CHECK_DISK_OPTIONS...
compare() {
  local name=$1 section=$2 fill ours theirs
  shift 2
  printf '[SetUp]\r\nScanFixed=1\r\n[Alert]\r\n%s' "$section" >"$ini"
  run --json >"$work/json" 2>/dev/null
  for fill in 30 85 97; do
    ours=$(state_of "$work/json" "$work/v$fill")
    "$check_disk" "$@" -p "$work/v$fill" >"$work/peer" 2>&1
    theirs=$?
    [ "$ours" = "$theirs" ] ||
      fail "$name, $fill % used: quorbel says $ours, check_disk $theirs ($(cat "$work/peer"))"
  done
}

compare "shares" $'UsedPercent=80\r\nCriticalUsedPercent=95\r\n' -w 20% -c 5%
compare "floors" $'FreeBelow=3000k\r\nCriticalFreeBelow=1000k\r\n' -u bytes -w 3000000 -c 1000000
compare "warning share only" $'UsedPercent=50\r\n' -w 50% -c 0%
compare "critical floor only" $'CriticalFreeBelow=2M\r\n' -u bytes -w 0 -c 2000000

# --- A share whose server has stopped ---------------------------------------
why=$(dead_mount_available) || skip "$why"
fuse_mount_start "$work/back" "$work/share" || skip "bindfs would not mount"
fuse_server_stop "$work/share" || fail "could not stop the share's server"
printf '[SetUp]\r\nScanFixed=1\r\nScanUnknown=1\r\nScanRemote=1\r\n' >"$ini"
timeout 60 "$check_disk" -w 10% -c 5% -p "$work/share" >"$work/peer" 2>&1 &
peer_pid=$!
started=$(date +%s%N)
run --check >"$work/out" 2>/dev/null
status=$?
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
[ "$status" -eq 2 ] || fail "dead share: quorbel exited $status: $(cat "$work/out")"
grep -q '^QUORBEL CRITICAL - [A-Z]: cannot be read' "$work/out" ||
  fail "dead share: status line $(head -n 1 "$work/out")"
[ "$elapsed_ms" -lt 10000 ] || fail "dead share: quorbel took $elapsed_ms ms"
if kill -0 "$peer_pid" 2>/dev/null; then
  echo "check_disk still waiting after quorbel answered in $elapsed_ms ms"
else
  wait "$peer_pid"
  fail "check_disk ended (status $?) before quorbel: $(cat "$work/peer")"
fi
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
