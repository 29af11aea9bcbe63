#!/usr/bin/env bash
# One QUORBEL.INI shared by runs that do not know of each other, and files
# that are not the run's own, as cron, containers and sudo meet them:
#   - ten runs at once, each in a mount namespace of its own with one new
#     volume, sharing one settings file (three rounds): ten drives, ten
#     letters, ten [Letters] lines kept;
#   - a run that finds the file held by another for longer than it waits
#     says so and ends (status 3), the file as it was;
#   - root running in a user's folder leaves the files the user's: owner,
#     group, mode, ACL and other extended attributes, and the user's next
#     run works;
#   - a full disk when only a letter is to be written: said, status 3;
#   - mount points whose names hold a line end, or end as an absent drive's
#     date, keep their letters across a remount.
# Needs root for the mounts; exits 77 (skipped) where it cannot have them.
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=${1:?usage: shared_settings.sh PROGRAM}
program=$(readlink -f "$program")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../../support/private_mounts.sh
. "$here/../../support/private_mounts.sh"
in_private_mount_namespace "$0" "$program"
need_programs setpriv flock

work=$(mktemp -d)
cleanup() {
  umount -R "$work" 2>/dev/null || umount -R -l "$work" 2>/dev/null
  rmdir "$work" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

program_mb=$(($(stat -c %s "$program") / 1048576 + 1))
mount -t tmpfs -o size=$((program_mb + 16))m tmpfs "$work" || skip "cannot mount tmpfs"
mkdir -p "$work/app" "$work/home" "$work/runtime" "$work/mnt" "$work/shared"
chmod 755 "$work"
chmod 700 "$work/runtime"
cp "$program" "$work/app/quorbel"
export work

every_kind=$'[SetUp]\r\nScanFixed=1\r\nScanRemovable=1\r\nScanCDROM=1\r\nScanRemote=1\r\nScanUnknown=1\r\n'

# shellcheck source=../../support/runs_at_once.sh
. "$here/../../support/runs_at_once.sh"

# --- Ten runs at once, one file ----------------------------------------------
runs_at_once_folders 10
for round in 1 2 3; do
  printf '%s' "$every_kind" >"$work/shared/QUORBEL.INI"
  runs_at_once_start "$round"
  runs_at_once_end "$round"
done

# --- A holder that does not let go -------------------------------------------
mkdir -p "$work/held"
ln "$work/app/quorbel" "$work/held/quorbel"
printf '%s' "$every_kind" >"$work/held/QUORBEL.INI"
cp "$work/held/QUORBEL.INI" "$work/ini.before"
mkdir -p "$work/mnt/held"
mount -t tmpfs -o size=7m tmpfs "$work/mnt/held"
# This shell holds the lock itself: nothing is left behind to end.
exec 8<"$work/held/QUORBEL.INI"
flock -x 8
run_in "$work/held"
status=$?
exec 8<&-
[ "$status" -eq 3 ] || fail "held file: the run exited $status, not 3"
grep -q "QUORBEL.INI.*another run of the program has held the file" "$work/held/err" ||
  fail "held file: the wait's end is not said: $(cat "$work/held/err")"
cmp -s "$work/ini.before" "$work/held/QUORBEL.INI" || fail "held file: the file changed"
umount "$work/mnt/held"

# --- Root in a user's folder -------------------------------------------------
user=65534
mkdir -p "$work/user"
ln "$work/app/quorbel" "$work/user/quorbel"
printf '%s' "$every_kind" >"$work/user/QUORBEL.INI"
printf 'old log\r\n' >"$work/user/QUORBEL.LOG"
chown -R "$user:$user" "$work/user"
chmod 0640 "$work/user/QUORBEL.INI" "$work/user/QUORBEL.LOG"
acl=
if setfacl -m u:1:rw "$work/user/QUORBEL.INI" 2>/dev/null; then
  acl=$(getfacl -cp "$work/user/QUORBEL.INI")
else
  echo "SKIP (part): no ACLs on tmpfs here"
fi
xattr=
if setfattr -n user.quorbel-test -v kept "$work/user/QUORBEL.INI" 2>/dev/null; then
  xattr=kept
fi
owners=$(stat -c '%u:%g %a' "$work/user/QUORBEL.INI" "$work/user/QUORBEL.LOG")
mkdir -p "$work/mnt/rooted"
mount -t tmpfs -o size=9m tmpfs "$work/mnt/rooted"
run_in "$work/user"
status=$?
[ "$status" -eq 0 ] || fail "root in a user's folder: exited $status: $(cat "$work/user/err")"
grep -q "^[A-Z]=$work/mnt/rooted"$'\r$' "$work/user/QUORBEL.INI" ||
  fail "root in a user's folder: the settings were not written"
[ "$(cat "$work/user/QUORBEL.LOG")" != $'old log\r' ] || fail "root in a user's folder: no log"
now=$(stat -c '%u:%g %a' "$work/user/QUORBEL.INI" "$work/user/QUORBEL.LOG")
[ "$now" = "$owners" ] || fail "root in a user's folder: owners and modes were '$owners', are '$now'"
if [ -n "$acl" ]; then
  [ "$(getfacl -cp "$work/user/QUORBEL.INI")" = "$acl" ] ||
    fail "root in a user's folder: the ACL was '$acl', is '$(getfacl -cp "$work/user/QUORBEL.INI")'"
fi
if [ -n "$xattr" ]; then
  [ "$(getfattr --only-values -n user.quorbel-test "$work/user/QUORBEL.INI" 2>/dev/null)" = kept ] ||
    fail "root in a user's folder: an extended attribute was lost"
fi
umount "$work/mnt/rooted"
(cd / && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/user" XDG_CONFIG_HOME= \
  setpriv --reuid="$user" --regid="$user" --clear-groups "$work/user/quorbel" x) \
  >/dev/null 2>"$work/user/err"
status=$?
[ "$status" -eq 0 ] || fail "the user's next run exited $status: $(cat "$work/user/err")"

# --- A full disk with only a letter to write ---------------------------------
mkdir -p "$work/full" "$work/tiny"
ln "$work/app/quorbel" "$work/full/quorbel"
mount -t tmpfs -o size=64k tmpfs "$work/tiny"
printf '%s' "$every_kind" >"$work/tiny/QUORBEL.INI"
ln -s "$work/tiny/QUORBEL.INI" "$work/full/QUORBEL.INI"
run_in "$work/full"
status=$?
[ "$status" -eq 0 ] || fail "full disk: the first run exited $status: $(cat "$work/full/err")"
head -c 1048576 /dev/zero >"$work/tiny/filler" 2>/dev/null
cp "$work/tiny/QUORBEL.INI" "$work/ini.before"
mkdir -p "$work/mnt/late"
mount -t tmpfs -o size=13m tmpfs "$work/mnt/late"
run_in "$work/full"
status=$?
[ "$status" -eq 3 ] || fail "full disk: the run exited $status, not 3"
grep -q "QUORBEL.INI.*No space left on device" "$work/full/err" ||
  fail "full disk: the failure is not said: $(cat "$work/full/err")"
cmp -s "$work/ini.before" "$work/tiny/QUORBEL.INI" || fail "full disk: the file changed"
compgen -G "$work/tiny/*.tmp" >/dev/null && fail "full disk: a temporary file was left"
umount "$work/mnt/late"

# --- Odd mount names keep their letters --------------------------------------
mkdir -p "$work/odd"
ln "$work/app/quorbel" "$work/odd/quorbel"
printf '%s' "$every_kind" >"$work/odd/QUORBEL.INI"
odd_names=($'two\nlines' $'carriage\rreturn' "x (absent since 2020-01-01 00:00:00 UTC)")
odd_mount() {
  local i
  for i in "${!odd_names[@]}"; do
    mkdir -p "$work/mnt/${odd_names[$i]}"
    mount -t tmpfs -o size=$((21 + i))m tmpfs "$work/mnt/${odd_names[$i]}"
  done
}
odd_umount() {
  local name
  for name in "${odd_names[@]}"; do umount "$work/mnt/$name"; done
}
odd_mount
run_in "$work/odd"
status=$?
[ "$status" -eq 0 ] || fail "odd names: the first run exited $status: $(cat "$work/odd/err")"
was=()
for i in "${!odd_names[@]}"; do was+=("$(letter_of $((21 + i)) "$work/odd")"); done
odd_umount
run_in "$work/odd"
status=$?
[ "$status" -eq 0 ] || fail "odd names away: the run exited $status: $(cat "$work/odd/err")"
# A newcomer meanwhile must not take one of their letters.
mkdir -p "$work/mnt/newcomer"
mount -t tmpfs -o size=29m tmpfs "$work/mnt/newcomer"
odd_mount
run_in "$work/odd"
status=$?
[ "$status" -eq 0 ] || fail "odd names back: the run exited $status: $(cat "$work/odd/err")"
[ -s "$work/odd/err" ] && fail "odd names back: the run complained: $(cat "$work/odd/err")"
for i in "${!odd_names[@]}"; do
  now=$(letter_of $((21 + i)) "$work/odd")
  { [ -n "${was[$i]}" ] && [ "$now" = "${was[$i]}" ]; } ||
    fail "odd names: '${odd_names[$i]}' was ${was[$i]:-unlisted}:, is ${now:-unlisted}:"
done

if [ "$failures" -ne 0 ]; then
  echo "--- shared QUORBEL.INI"
  cat -A "$work/shared/QUORBEL.INI"
  echo "--- odd QUORBEL.INI"
  cat -A "$work/odd/QUORBEL.INI"
  exit 1
fi
echo "PASS: one settings file shared by runs at once, a stuck holder, root in a user's folder, a full disk and odd names"
