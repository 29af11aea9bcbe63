#!/usr/bin/env bash
# The fullness limit of the unattended run, as cron meets it: a full tmpfs,
# mounted in a private mount namespace, with [Alert] UsedPercent set. The run
# must end with the warning status, 1, and one line on stderr for that drive,
# and write the same log as the run without the limit. Needs root for the mounts; exits 77
# (skipped) where it cannot have them.
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=${1:?usage: fullness_limit.sh PROGRAM}
program=$(readlink -f "$program")

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../support/private_mounts.sh
. "$here/../../support/private_mounts.sh"
# shellcheck source=../../support/said_lines.sh
. "$here/../../support/said_lines.sh"
in_private_mount_namespace "$0" "$program"

# shellcheck source=../../support/tmpfs_work.sh
. "$here/../../support/tmpfs_work.sh"
tmpfs_work "$program" 1 8
mkdir -p "$work/app" "$work/full" "$work/home"
cp "$program" "$work/app/quorbel"
ini="$work/app/QUORBEL.INI"
log="$work/app/QUORBEL.LOG"

# run_quorbel: one unattended run with no display; status in $status, stderr
# in $work/err.
run_quorbel() {
  (cd / && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_CONFIG_HOME= \
    "$work/app/quorbel" x) >/dev/null 2>"$work/err"
  status=$?
}

# The log with the figures of every drive but the full tmpfs masked: the
# host's own disks (and the volume this test works on) move between two runs.
stable_log() {
  sed -E "/^ $letter:/! s/^( [A-Z]:  )[ 0-9]+k.*/\1<figures>\r/" "$log" | od -c
}

# The letters whose log lines show a used share of at least $1 per cent: the
# host's own disks are listed too, and one of them may already be that full.
letters_at_least() {
  sed -nE 's/^ ([A-Z]):  +[0-9]+k +[0-9]+k\( *([0-9]+)%\).*/\1 \2/p' "$log" |
    while read -r drive share; do [ "$share" -ge "$1" ] && echo "$drive"; done
}

# --- A tmpfs with no room left ---------------------------------------------
mount -t tmpfs -o size=1m tmpfs "$work/full"
head -c 2m /dev/zero >"$work/full/filler" 2>/dev/null
read -r blocks frsize <<<"$(stat -f -c '%b %S' "$work/full")"
full_line=$(printf '%9dk %9dk(100%%) %9dk(  0%%)' $((blocks * frsize / 1000)) $((blocks * frsize / 1000)) 0)

# --- Without the limit: status 0, nothing on stderr -----------------------
printf '[SetUp]\r\nScanFixed=1\r\n' >"$ini"
run_quorbel
[ "$status" -eq 0 ] || fail "run without the limit exited $status: $(cat "$work/err")"
[ -s "$work/err" ] && fail "run without the limit printed: $(cat "$work/err")"
letter=$(grep -F -- "$full_line" "$log" | cut -c2)
[ -n "$letter" ] || fail "no line '$full_line' for the full tmpfs in: $(cat "$log")"
log_plain=$(stable_log)
settings_plain=$(cat "$ini")

# --- With the limit at 100: status 1, one line per full drive -------------
printf '[SetUp]\r\nScanFixed=1\r\n[Alert]\r\nUsedPercent=100\r\n' >"$ini"
run_quorbel
[ "$status" -eq 1 ] || fail "run with the limit exited $status: $(cat "$work/err")"
[ "$(stable_log)" = "$log_plain" ] || fail "the limit changed the log: $(cat "$log")"
expected=$(for l in $(letters_at_least 100); do echo "quorbel: $l: 100% used (limit 100%)"; done)
[ "$(cat "$work/err")" = "$expected" ] || fail "stderr: '$(cat "$work/err")', expected '$expected'"
grep -qx "quorbel: $letter: 100% used (limit 100%)" "$work/err" || fail "no alert for $letter: $(cat "$work/err")"
# The settings are written as always, and the hand-added key stays.
{ grep -q $'^\\[Alert\\]\r$' "$ini" && grep -q $'^UsedPercent=100\r$' "$ini"; } ||
  fail "the [Alert] section was lost: $(cat "$ini")"
[ "$(grep -v -e '^\[Alert\]' -e '^UsedPercent=' "$ini")" = "$settings_plain" ] ||
  fail "settings differ from the run without the limit: $(cat "$ini")"

# --- A limit that is off: as if it were not there -------------------------
for value in 0 ''; do
  printf '[SetUp]\r\nScanFixed=1\r\n[Alert]\r\nUsedPercent=%s\r\n' "$value" >"$ini"
  run_quorbel
  [ "$status" -eq 0 ] || fail "UsedPercent=$value: run exited $status"
  [ -s "$work/err" ] && fail "UsedPercent=$value: printed $(cat "$work/err")"
done
# A value that cannot be read turns the limit off too, and says so once.
for value in 101 abc; do
  printf '[SetUp]\r\nScanFixed=1\r\n[Alert]\r\nUsedPercent=%s\r\n' "$value" >"$ini"
  run_quorbel
  [ "$status" -eq 0 ] || fail "UsedPercent=$value: run exited $status"
  [ "$(cat "$work/err")" = "quorbel: [Alert] UsedPercent=$value: not a share from 1 to 100; that limit is off" ] ||
    fail "UsedPercent=$value: printed $(cat "$work/err")"
done

# --- The drive's state wins over an error: a log that cannot be written ---
printf '[SetUp]\r\nScanFixed=1\r\n[Alert]\r\nUsedPercent=100\r\n' >"$ini"
rm -f "$log"
mkdir "$log"
run_quorbel
[ "$status" -eq 1 ] || fail "run with an error and a full drive exited $status"
error_lines "$work/err" >/dev/null || fail "the error was not reported: $(cat "$work/err")"
grep -qx "quorbel: $letter: 100% used (limit 100%)" "$work/err" || fail "the alert was lost: $(cat "$work/err")"
# The error alone: the run could not do its job.
printf '[SetUp]\r\nScanFixed=1\r\n' >"$ini"
run_quorbel
[ "$status" -eq 3 ] || fail "run with an error alone exited $status"
rmdir "$log"

umount -R "$work" 2>/dev/null
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "fullness limit: all checks passed"
