#!/usr/bin/env bash
# Drive letters that last, as a scheduled run meets them: tmpfs volumes of
# known sizes (each one told apart in QUORBEL.LOG by its figures) mounted and
# unmounted between unattended runs in a private mount namespace, with one
# QUORBEL.INI. A drive unmounted from the middle moves no other; one that
# comes back has its old letter; another mount order in a fresh namespace
# changes nothing; a new drive takes the first letter nobody holds; a letter
# pinned by hand holds; bad lines are said and ignored; a read-only file
# keeps the letters for the run; with every letter held, the drive away
# longest gives its letter up. Needs root for the mounts; exits 77 (skipped)
# where it cannot have them.
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=${1:?usage: lasting_letters.sh PROGRAM}
program=$(readlink -f "$program")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../../support/private_mounts.sh
. "$here/../../support/private_mounts.sh"
in_private_mount_namespace "$0" "$program"

# shellcheck source=../../support/tmpfs_work.sh
. "$here/../../support/tmpfs_work.sh"
tmpfs_work "$program" 2 8
mkdir -p "$work/app" "$work/home" "$work/runtime" "$work/mnt"
chmod 700 "$work/runtime"
cp "$program" "$work/app/quorbel"
export work

# Every kind listed, so that every lettered drive has a line.
every_kind=$'[SetUp]\r\nScanFixed=1\r\nScanRemovable=1\r\nScanCDROM=1\r\nScanRemote=1\r\nScanUnknown=1\r\n'

# run_in DIR: one unattended run of the copy in DIR, as cron makes it.
run_in() {
  (cd / && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_CONFIG_HOME= \
    XDG_RUNTIME_DIR="$work/runtime" "$1/quorbel" x) >"$work/out" 2>"$work/err"
}
run() { run_in "$work/app"; }

# The volumes are named by their size in MiB: /mnt/v11 holds 11 MiB.
vol_mount() {
  mkdir -p "$work/mnt/v$1"
  mount -t tmpfs -o "size=$1m" tmpfs "$work/mnt/v$1"
}
vol_umount() { umount "$work/mnt/v$1"; }
export -f run_in run vol_mount vol_umount

# letter_of SIZE [DIR]: the letter the log in DIR lists the volume under.
letter_of() {
  local total=$(($1 * 1048576 / 1000))
  grep -E "^ [A-Z]: +${total}k " "${2:-$work/app}/QUORBEL.LOG" | cut -c2
}

declare -A was
record() {
  local size
  for size; do was[$size]=$(letter_of "$size"); done
}
# expect_same LABEL SIZE...: each volume is listed under its recorded letter.
expect_same() {
  local label=$1 size now
  shift
  for size; do
    now=$(letter_of "$size")
    [ "$now" = "${was[$size]}" ] || fail "$label: v$size is ${now:-not listed}, was ${was[$size]}"
  done
}
expect_unlisted() {
  local label=$1 size now
  shift
  for size; do
    now=$(letter_of "$size")
    [ -z "$now" ] || fail "$label: v$size is listed as $now:"
  done
}
expect_ok() {
  [ "$status" -eq 0 ] || fail "$1: the run exited $status: $(cat "$work/err")"
}
# The letters the settings file holds, one a line.
held_letters() { sed -n 's/^\([A-Z]\)=.*/\1/p' "$work/app/QUORBEL.INI" | sort -u; }
# The first letter from D: on that the file holds for no drive.
first_free() {
  local letter held
  held=$(held_letters)
  for letter in {D..Z}; do
    grep -qx "$letter" <<<"$held" || {
      echo "$letter"
      return
    }
  done
}

# --- Three drives get letters, and the file remembers them -------------------
printf '%s' "$every_kind" >"$work/app/QUORBEL.INI"
for size in 11 22 33; do vol_mount $size; done
run
status=$?
expect_ok "first run"
record 11 22 33
if [ -z "${was[11]}" ] || [ -z "${was[22]}" ] || [ -z "${was[33]}" ]; then
  fail "not every volume listed: $(cat "$work/app/QUORBEL.LOG")"
fi
for size in 11 22 33; do
  grep -q "^${was[$size]}=$work/mnt/v$size"$'\r$' "$work/app/QUORBEL.INI" ||
    fail "no [Letters] line for v$size: $(cat "$work/app/QUORBEL.INI")"
done

# --- Rows: what changes before a run, and what the run must list --------------
# The middle drive unmounted: the others keep their letters.
vol_umount 22
run
status=$?
expect_ok "middle unmounted"
expect_same "middle unmounted" 11 33
expect_unlisted "middle unmounted" 22
grep -q "^${was[22]}=$work/mnt/v22 (absent since [0-9-]* [0-9:]* UTC)"$'\r$' "$work/app/QUORBEL.INI" ||
  fail "the drive away has no date: $(cat "$work/app/QUORBEL.INI")"

# It comes back: its old letter, listed after the others in the mount table.
vol_mount 22
run
status=$?
expect_ok "drive back"
expect_same "drive back" 11 22 33
grep -q "absent since" "$work/app/QUORBEL.INI" && fail "the date stays once the drive is back"

# The same drives mounted the other way round in a fresh namespace (another
# boot): the same letters.
# shellcheck disable=SC2016 # expanded by the inner shell
unshare -m --propagation private bash -c '
  for size in 11 22 33; do vol_umount $size; done
  for size in 33 22 11; do vol_mount $size; done
  run
  echo $? >"$work/status"
'
status=$(cat "$work/status")
expect_ok "another mount order"
expect_same "another mount order" 11 22 33

# A new drive while one is away: the first letter no drive, there or away,
# holds; not the letter of the one away.
vol_umount 22
want=$(first_free)
vol_mount 44
run
status=$?
expect_ok "new drive"
expect_same "new drive" 11 33
[ "$(letter_of 44)" = "$want" ] || fail "new drive: v44 is $(letter_of 44):, not $want: (held: $(held_letters | tr '\n' ' '))"
record 44

# A letter pinned by hand: v33's line moved to the last letter free.
pin=$(comm -13 <(held_letters) <(printf '%s\n' {D..Z}) | tail -n 1)
sed -i "s|^${was[33]}=$work/mnt/v33\r\$|$pin=$work/mnt/v33\r|" "$work/app/QUORBEL.INI"
run
status=$?
expect_ok "pinned"
[ "$(letter_of 33)" = "$pin" ] || fail "pinned: v33 is $(letter_of 33):, not $pin:"
was[33]=$pin
expect_same "pinned" 11 44

# Bad and repeated lines at the end of [Letters]: said on standard error,
# and ignored.
bad_lines=(
  "C=/data|C: is always the filesystem mounted at /"
  "B=$work/mnt/v55|B: is kept for a floppy drive"
  "${was[11]}=$work/mnt/v55|${was[11]}: is named twice"
  "W=$work/mnt/v11|$work/mnt/v11 already has a letter"
  "Drive=$work/mnt/v55|not a drive letter"
  "V=sdb|names no mount point"
  "U=$work/mnt/v55 (absent since 2025-02-30 10:00:00 UTC)|the date is not written"
)
inserted=
for row in "${bad_lines[@]}"; do inserted+="${row%%|*}"$'\r\n'; done
awk -v extra="$inserted" '
  /^\[/ { if (inside) printf "%s", extra; inside = ($0 ~ /^\[Letters\]/) }
  { print }
  END { if (inside) printf "%s", extra }' "$work/app/QUORBEL.INI" >"$work/ini.new"
mv "$work/ini.new" "$work/app/QUORBEL.INI"
vol_mount 55
run
status=$?
expect_ok "bad lines"
expect_same "bad lines" 11 33 44
for row in "${bad_lines[@]}"; do
  grep -qF "QUORBEL.INI: [Letters] ${row%%|*}: ${row#*|}" "$work/err" || fail "not said: ${row%%|*}"
done
[ "$(grep -c "line ignored\|is ignored" "$work/err")" -eq "${#bad_lines[@]}" ] ||
  fail "each bad line is said once: $(cat "$work/err")"
record 55

# A read-only settings file: the run still gives the new drive a letter no
# remembered drive holds, and leaves the file as it was.
chmod a-w "$work/app/QUORBEL.INI"
cp "$work/app/QUORBEL.INI" "$work/ini.before"
want=$(first_free)
vol_umount 11
vol_mount 66
run
status=$?
[ "$status" -eq 3 ] || fail "read-only: the run exited $status, not 3 for the settings it could not write"
grep -q "line ignored" "$work/err" || fail "read-only: the bad lines are still said"
cmp -s "$work/ini.before" "$work/app/QUORBEL.INI" || fail "read-only: the file changed"
[ "$(letter_of 66)" = "$want" ] || fail "read-only: v66 is $(letter_of 66):, not $want:"
expect_same "read-only" 33 44 55
chmod u+w "$work/app/QUORBEL.INI"

# --- Every letter held: the drive away longest gives its letter up -----------
for size in 11 22 33 44 55 66; do vol_umount $size 2>/dev/null; done
mkdir -p "$work/full"
cp "$program" "$work/full/quorbel"
printf '%s' "$every_kind" >"$work/full/QUORBEL.INI"
run_in "$work/full"
# Letters with a drive: "No drive" is listed too, under Unknown.
drives_listed() { grep -E '^ [D-Z]:' "$work/full/QUORBEL.LOG" | grep -cv 'No drive'; }
taken=$(drives_listed)
need=$((23 - taken))
if [ "$need" -lt 3 ]; then
  echo "SKIP (part): $taken letters taken here already, too few left to fill"
else
  sizes=()
  for i in $(seq "$need"); do sizes+=($((300 + i))); done
  for size in "${sizes[@]}"; do vol_mount "$size"; done
  run_in "$work/full"
  status=$?
  expect_ok "letters full"
  [ "$(drives_listed)" -eq 23 ] || fail "not every letter D: to Z: is held"
  first=${sizes[0]}
  last=${sizes[$((need - 1))]}
  first_letter=$(letter_of "$first" "$work/full")
  last_letter=$(letter_of "$last" "$work/full")
  # The later letter goes away first: the earlier one must not win by its
  # place in the alphabet.
  vol_umount "$last"
  run_in "$work/full"
  sleep 1.2
  vol_umount "$first"
  run_in "$work/full"
  vol_mount 401
  run_in "$work/full"
  [ "$(letter_of 401 "$work/full")" = "$last_letter" ] ||
    fail "letters full: v401 is $(letter_of 401 "$work/full"):, not $last_letter: of the drive away longest"
  vol_mount 402
  run_in "$work/full"
  [ "$(letter_of 402 "$work/full")" = "$first_letter" ] ||
    fail "letters full: v402 is $(letter_of 402 "$work/full"):, not $first_letter:"
  [ "$(letter_of 401 "$work/full")" = "$last_letter" ] || fail "letters full: v401 moved"
  # Every letter names a drive that is there: nothing past Z:.
  vol_mount 403
  run_in "$work/full"
  status=$?
  expect_ok "past Z"
  expect_unlisted "past Z" 403
  [ "$(drives_listed)" -eq 23 ] || fail "past Z: not 23 drives from D: to Z:"
fi

if [ "$failures" -ne 0 ]; then
  echo "--- QUORBEL.INI"
  cat "$work/app/QUORBEL.INI"
  echo "--- QUORBEL.LOG"
  cat "$work/app/QUORBEL.LOG"
  exit 1
fi
echo "PASS: letters lasted through unmounts, returns, another mount order, pins, bad lines, a read-only file and full letters"
