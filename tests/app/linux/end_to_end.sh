#!/usr/bin/env bash
# Runs the real program unattended and without a display, as cron would, on
# tmpfs volumes of known sizes in a private mount namespace, and checks the
# log and the settings against what statvfs says. Needs root for the mounts;
# exits 77 (skipped) where it cannot have them.
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=${1:?usage: end_to_end.sh PROGRAM}
program=$(readlink -f "$program")

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../support/private_mounts.sh
. "$here/../../support/private_mounts.sh"
in_private_mount_namespace "$0" "$program"

# Room for the copies of the program on the work volume (app, nolog, frozen,
# linked), which a sanitizer build makes large.
# shellcheck source=../../support/tmpfs_work.sh
. "$here/../../support/tmpfs_work.sh"
tmpfs_work "$program" 4 16

run_quorbel() {  # dir [args...]: runs the copy in dir with no display
  local dir=$1
  shift
  (cd / && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_CONFIG_HOME= "$dir/quorbel" "$@")
}

# --- Two RAM disks of known sizes, listed under HardDisk -------------------
mkdir -p "$work/app" "$work/vol1" "$work/vol2" "$work/home"
mount -t tmpfs -o size=40m tmpfs "$work/vol1"
mount -t tmpfs -o size=3m tmpfs "$work/vol2"
head -c 1500000 /dev/zero >"$work/vol2/filler"
cp "$program" "$work/app/quorbel"

run_quorbel "$work/app" x >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || fail "unattended run exited $status: $(cat "$work/err")"
[ -s "$work/err" ] && fail "unattended run printed errors: $(cat "$work/err")"
log="$work/app/QUORBEL.LOG"
[ -f "$log" ] || fail "no log beside the program"
[ "$(head -n 1 "$log")" = $'Drive   Total       Used             Free\r' ] || fail "header: $(head -n 1 "$log" | od -c | head -2)"
grep -qv $'\r$' "$log" && fail "a log line does not end with CR LF"
# The volumes as made, in tmpfs's 4 kB pages: vol1 41943040 bytes, all
# free; vol2 3145728 bytes, 367 pages (1503232 bytes) taken by the filler.
for volume in "vol1 41943040 0" "vol2 3145728 1503232"; do
  read -r name total used <<<"$volume"
  [ "$(stat -f -c '%b %f %S' "$work/$name" | awk '{ print $1 * $3, ($1 - $2) * $3 }')" = "$total $used" ] ||
    fail "$name is not as made: $(stat -f "$work/$name")"
done
# Thousands of bytes, cut; the free share cut, the used share the rest.
for volume in "vol1|    41943k         0k(  0%)     41943k(100%)" \
  "vol2|     3145k      1503k( 48%)      1642k( 52%)"; do
  IFS='|' read -r name want <<<"$volume"
  grep -qF -- "$want" "$log" || fail "$name: no line with '$want' in: $(cat "$log")"
done
# Only hard disks are listed by default, each line a letter and figures.
while IFS= read -r line; do
  [[ $line =~ ^\ [C-Z]:\ \ .*k\(\ *[0-9]+%\)$'\r'$ ]] || fail "unexpected line: $line"
done < <(tail -n +2 "$log")
ini="$work/app/QUORBEL.INI"
for key in Size Name ScanFixed ScanRemovable ScanCDROM ScanRemote ScanUnknown Left Top Width Height; do
  grep -q "^$key=" "$ini" || fail "settings lack $key"
done
grep -q $'^Width=450\r$' "$ini" || fail "width not written as 450"

# --- A run that changes no setting leaves the settings file as it was -----
# Aged first, so that a rewrite within the same clock tick would still show.
touch -d '2001-09-09 01:46:40 UTC' "$ini" "$log"
cp "$ini" "$work/ini.before"
ini_before=$(stat -c '%i %y' "$ini")
log_before=$(stat -c '%i %y' "$log")
run_quorbel "$work/app" x >/dev/null 2>"$work/err" || fail "unchanged run failed: $(cat "$work/err")"
[ "$(stat -c '%i %y' "$ini")" = "$ini_before" ] ||
  fail "unchanged settings rewritten: $ini_before, now $(stat -c '%i %y' "$ini")"
cmp -s "$ini" "$work/ini.before" || fail "unchanged settings altered: $(cat "$ini")"
# The log is replaced at every run, whole and synced, as before.
[ "$(stat -c '%i %y' "$log")" != "$log_before" ] || fail "the log was not replaced"

# --- Boxes stored clear: the header alone; a second run replaces the log ----
# The settings change (the keys missing are added): the file is replaced.
printf '[SetUp]\r\nScanFixed=0\r\n' >"$ini"
ini_before=$(stat -c %i "$ini")
run_quorbel "$work/app" "" x >/dev/null 2>&1 || fail "second run failed"
[ "$(cat "$log")" = $'Drive   Total       Used             Free\r' ] || fail "log not replaced: $(cat "$log")"
[ "$(stat -c %i "$ini")" != "$ini_before" ] || fail "changed settings not replaced whole"
if ! grep -q $'^ScanFixed=0\r$' "$ini" || ! grep -q $'^Width=450\r$' "$ini"; then
  fail "changed settings: $(cat "$ini")"
fi

# --- Only an empty argument: no unattended run, and no display to open ----
run_quorbel "$work/app" "" >/dev/null 2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "no-display run exited $status"
grep -q QUORBEL.LOG "$work/err" || fail "no-display message does not say what an argument does"

# --- A read-only program directory: files go to the configuration folder --
mkdir -p "$work/ro"
mount -t tmpfs -o size=$((program_mb + 4))m tmpfs "$work/ro"
cp "$program" "$work/ro/quorbel"
mount -o remount,ro "$work/ro"
run_quorbel "$work/ro" x >/dev/null 2>"$work/err" || fail "read-only run failed: $(cat "$work/err")"
[ -f "$work/home/.config/quorbel/QUORBEL.LOG" ] || fail "no log in the configuration folder"
[ -f "$work/home/.config/quorbel/QUORBEL.INI" ] || fail "no settings in the configuration folder"

# --- A full disk: the old files survive whole and the errors are reported -
mkdir -p "$work/full"
size_kb=$(( $(stat -c %s "$program") / 1024 + 256 ))
mount -t tmpfs -o size=${size_kb}k tmpfs "$work/full"
cp "$program" "$work/full/quorbel"
printf 'old log\r\n' >"$work/full/QUORBEL.LOG"
printf '[Font]\r\nName=Old\r\n' >"$work/full/QUORBEL.INI"
head -c $((size_kb * 1024)) /dev/zero >"$work/full/filler" 2>/dev/null
run_quorbel "$work/full" x >/dev/null 2>"$work/err"
status=$?
[ "$status" -eq 3 ] || fail "full-disk run exited $status"
[ "$(cat "$work/full/QUORBEL.LOG")" = $'old log\r' ] || fail "old log damaged"
[ "$(cat "$work/full/QUORBEL.INI")" = $'[Font]\r\nName=Old\r' ] || fail "old settings damaged"
grep -q "^quorbel: " "$work/err" || fail "errors not reported: $(cat "$work/err")"
compgen -G "$work/full/*.tmp" >/dev/null && fail "temporary files left behind"

# --- A log that cannot be created: reported, settings still written -------
mkdir -p "$work/nolog/QUORBEL.LOG"
cp "$program" "$work/nolog/quorbel"
run_quorbel "$work/nolog" x >/dev/null 2>"$work/err"
status=$?
[ "$status" -eq 3 ] || fail "unwritable-log run exited $status"
grep -qF "quorbel: ﾌｧｲﾙ $work/nolog/QUORBEL.LOG を作成できません." "$work/err" ||
  fail "wrong message: $(cat "$work/err")"
[ -f "$work/nolog/QUORBEL.INI" ] || fail "settings not written after the failed log"

# --- Read-only files, run by a user who may not write them: left alone ---
mkdir -p "$work/frozen"
cp "$program" "$work/frozen/quorbel"
chmod 0777 "$work/frozen"
printf 'old log\r\n' >"$work/frozen/QUORBEL.LOG"
printf '[Font]\r\nName=Frozen\r\n' >"$work/frozen/QUORBEL.INI"
chmod 0444 "$work/frozen/QUORBEL.LOG" "$work/frozen/QUORBEL.INI"
(cd / && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_CONFIG_HOME= \
  setpriv --reuid=65534 --regid=65534 --clear-groups "$work/frozen/quorbel" x) >/dev/null 2>"$work/err"
status=$?
[ "$status" -eq 3 ] || fail "read-only files: run exited $status"
grep -qF "quorbel: ﾌｧｲﾙ $work/frozen/QUORBEL.LOG を作成できません." "$work/err" ||
  fail "read-only log: wrong message: $(cat "$work/err")"
grep -qF "quorbel: $work/frozen/QUORBEL.INI に書き込めません." "$work/err" ||
  fail "read-only settings: wrong message: $(cat "$work/err")"
[ "$(cat "$work/frozen/QUORBEL.LOG")" = $'old log\r' ] || fail "read-only log replaced"
[ "$(cat "$work/frozen/QUORBEL.INI")" = $'[Font]\r\nName=Frozen\r' ] || fail "read-only settings replaced"
compgen -G "$work/frozen/*.tmp" >/dev/null && fail "temporary files left beside read-only files"

# --- Linked files: the files they name are updated, the links stay --------
mkdir -p "$work/linked" "$work/shared"
cp "$program" "$work/linked/quorbel"
printf '[SetUp]\r\nScanFixed=0\r\n' >"$work/shared/quorbel.ini"
ln -s ../shared/quorbel.ini "$work/linked/QUORBEL.INI"
ln -s "$work/shared/collected.log" "$work/linked/QUORBEL.LOG"  # not there yet
run_quorbel "$work/linked" x >/dev/null 2>"$work/err" || fail "linked files: run failed: $(cat "$work/err")"
{ [ -L "$work/linked/QUORBEL.INI" ] && [ -L "$work/linked/QUORBEL.LOG" ]; } || fail "a link was replaced"
[ "$(cat "$work/shared/collected.log")" = $'Drive   Total       Used             Free\r' ] ||
  fail "log through a dangling link: $(cat "$work/shared/collected.log" 2>&1)"
{ grep -q $'^ScanFixed=0\r$' "$work/shared/quorbel.ini" && grep -q $'^Width=450\r$' "$work/shared/quorbel.ini"; } ||
  fail "settings through a link: $(cat "$work/shared/quorbel.ini")"
compgen -G "$work/linked/*.tmp" >/dev/null || compgen -G "$work/shared/*.tmp" >/dev/null &&
  fail "temporary files left beside linked files"

umount -R "$work" 2>/dev/null
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "end-to-end run: all checks passed"
