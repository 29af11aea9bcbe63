#!/usr/bin/env bash
# The monitoring check never cries wolf over a healthy drive:
#  - checks run at once beside a healthy FUSE share (two, then ten, a few
#    rounds) each measure it: none says it cannot be read;
#  - a check as an ordinary user, with a tmpfs inside a directory only root
#    may enter: that drive is "no access", no alert, and the run is OK;
#  - a mount hidden under a later mount on a directory above it has no
#    letter at all;
#  - `--json 2>&1` with a drive at its warning level and a limit that cannot
#    be read is one JSON document (as a Zabbix agent reads it), the limit's
#    complaint among its problems.
# Needs root for the mounts; exits 77 (skipped) where it cannot have them,
# FUSE or an ordinary user.
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=${1:?usage: quiet_checks.sh PROGRAM}
program=$(readlink -f "$program")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../../support/private_mounts.sh
. "$here/../../support/private_mounts.sh"
in_private_mount_namespace "$0" "$program"

need_programs python3 setpriv
# shellcheck source=../../support/fuse_work.sh
. "$here/../../support/fuse_work.sh"
fuse_work_setup

program_mb=$(($(stat -c %s "$program") / 1048576 + 1))
mount -t tmpfs -o size=$((program_mb + 16))m,mode=755 tmpfs "$work" || skip "cannot mount tmpfs"
mkdir -p "$work/app" "$work/back" "$work/share" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program" "$work/app/quorbel"
ini="$work/app/QUORBEL.INI"
printf '[SetUp]\r\nScanRemote=1\r\nScanUnknown=1\r\n' >"$ini"

run_quorbel() {
  (cd / && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_CONFIG_HOME= \
    XDG_RUNTIME_DIR="$work/runtime" "$work/app/quorbel" "$@")
}

# How many drives of a JSON document are in this state.
drives_in_state() {
  python3 -c 'import json,sys
d=json.load(open(sys.argv[1]))
print(sum(1 for x in d["drives"] if x["state"]==sys.argv[2]))' "$1" "$2"
}

# --- Checks at once beside a healthy share -----------------------------------
fuse_mount_start "$work/back" "$work/share" || skip "bindfs would not mount"
for together in 2 10; do
  for round in 1 2; do
    pids=()
    for n in $(seq "$together"); do
      run_quorbel --json >"$work/out.$n" 2>"$work/err.$n" &
      pids+=("$!")
    done
    for n in $(seq "$together"); do
      wait "${pids[$((n - 1))]}"
      status=$?
      [ "$status" -eq 0 ] || fail "$together at once, round $round, run $n: status $status: $(cat "$work/out.$n" "$work/err.$n")"
    done
    # Every run measured the share; none found a drive unreadable.
    python3 -c 'import json,sys
bad=[]
for name in sys.argv[2:]:
    d=json.load(open(name))
    if any(x["state"]=="error" for x in d["drives"]) or not any(
            x["path"]==sys.argv[1] and x["state"]=="ok" for x in d["drives"]):
        bad.append(name)
print(" ".join(bad)); sys.exit(1 if bad else 0)' "$work/share" $(seq -f "$work/out.%g" "$together") ||
      fail "$together at once, round $round: a run did not measure the share"
  done
done
dead_mount_release_all
no_program_left || fail "$(program_processes) process(es) of the program left after the checks"

# --- An ordinary user beside a mount it may not reach --------------------------
user=nobody
id "$user" >/dev/null 2>&1 || skip "no user $user"
mkdir -p "$work/private/inside" "$work/home2" "$work/runtime2"
chmod 700 "$work/private"
mount -t tmpfs -o size=3m tmpfs "$work/private/inside"
chown "$user" "$work/app" "$work/home2" "$work/runtime2" "$ini"
chmod 700 "$work/runtime2"
rm -f "$work/app/QUORBEL.LOG"
as_user() {
  (cd / && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home2" XDG_CONFIG_HOME= \
    XDG_RUNTIME_DIR="$work/runtime2" setpriv --reuid="$user" --regid="$(id -g "$user")" \
    --clear-groups "$work/app/quorbel" "$@")
}
as_user --json >"$work/user.json" 2>"$work/user.err"
status=$?
[ "$status" -eq 0 ] || fail "as $user: status $status: $(cat "$work/user.json" "$work/user.err")"
python3 -c 'import json,sys
d=json.load(open(sys.argv[1]))
mine=[x for x in d["drives"] if x["path"]==sys.argv[2]]
sys.exit(0 if all(x["state"]=="no access" and x["reason"].startswith("no access (") for x in mine) else 1)' \
  "$work/user.json" "$work/private/inside" ||
  fail "as $user: the mount in the closed directory is not 'no access': $(cat "$work/user.json")"
[ "$(drives_in_state "$work/user.json" error)" = 0 ] || fail "as $user: a drive in error: $(cat "$work/user.json")"
as_user --check >"$work/user.check" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "as $user: --check status $status: $(cat "$work/user.check")"
grep -q '^QUORBEL OK' "$work/user.check" || fail "as $user: --check said: $(cat "$work/user.check")"
chown root "$work/app" "$ini"

# --- A mount hidden under a later mount above it ------------------------------
mkdir -p "$work/cover/hidden"
mount -t tmpfs -o size=5m tmpfs "$work/cover/hidden"
mount -t tmpfs -o size=6m tmpfs "$work/cover"
run_quorbel --json >"$work/hidden.json" 2>"$work/hidden.err"
status=$?
[ "$status" -eq 0 ] || fail "with a hidden mount: status $status: $(cat "$work/hidden.json" "$work/hidden.err")"
python3 -c 'import json,sys
d=json.load(open(sys.argv[1]))
paths=[x["path"] for x in d["drives"]]
sys.exit(0 if sys.argv[2] not in paths and sys.argv[3] in paths else 1)' \
  "$work/hidden.json" "$work/cover/hidden" "$work/cover" ||
  fail "the hidden mount is listed, or the one above it is not: $(cat "$work/hidden.json")"
umount "$work/cover"
umount "$work/cover/hidden"

# --- --json 2>&1 at a warning level, with a limit that cannot be read --------
mkdir -p "$work/full"
mount -t tmpfs -o size=1m tmpfs "$work/full"
head -c 900000 /dev/zero >"$work/full/filler"
printf '[SetUp]\r\nScanRemote=1\r\nScanUnknown=1\r\n[Alert]\r\nUsedPercent=80\r\nFreeBelow=lots\r\n' >"$ini"
run_quorbel --json >"$work/merged.json" 2>&1
status=$?
[ "$status" -eq 1 ] || fail "--json at a warning level: status $status, not 1: $(cat "$work/merged.json")"
python3 -c 'import json,sys
d=json.load(open(sys.argv[1]))
warned=[x for x in d["drives"] if x["path"]==sys.argv[2] and x["state"]=="warning"]
said=[p for p in d["problems"] if "FreeBelow=lots" in p]
sys.exit(0 if warned and said and d["status"]=="WARNING" else 1)' "$work/merged.json" "$work/full" ||
  fail "--json 2>&1 is not the one document with the warning and the limit's complaint: $(cat "$work/merged.json")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "quiet checks: overlapping checks all measured the share; no access, hidden and --json 2>&1 as they should be"
