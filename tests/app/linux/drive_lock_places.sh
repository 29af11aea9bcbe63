#!/usr/bin/env bash
# Another user cannot turn the drive locks off. A cron job of one user runs
# without XDG_RUNTIME_DIR and /run/user/UID, so its locks go to
# /tmp/quorbel-UID; another user who gets there first (a directory open to
# all, a link to the user's own directory or to one of theirs, a plain file,
# or a link in a shared runtime directory) makes the program pass on to a
# place of the user's own, and a drive stuck beyond any signal still costs
# one stuck process however many runs ask for it. Where no place will do,
# every run says so. The two users are uids of a private copy of
# /etc/passwd, /tmp a tmpfs: both exist in this mount namespace only. Needs
# root for the mounts and the users; exits 77 (skipped) where it cannot have
# them or FUSE.
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=${1:?usage: drive_lock_places.sh PROGRAM}
program=$(readlink -f "$program")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../../support/private_mounts.sh
. "$here/../../support/private_mounts.sh"
in_private_mount_namespace "$0" "$program"

# shellcheck source=../../support/fuse_work.sh
. "$here/../../support/fuse_work.sh"
need_programs setpriv
# The work directory is made in a /tmp of this namespace's own; the program
# and these scripts stay where they are, a clone under /tmp too.
private_tmp "$program" "$here" || skip "cannot mount a /tmp of this namespace's own"
fuse_work_setup
fuse_work_cleanup() { umount /etc/passwd 2>/dev/null; }

mount -t tmpfs -o size=64m,mode=755 tmpfs "$work" || skip "cannot mount tmpfs"
user=54331
squatter=54332
cp /etc/passwd "$work/passwd"
echo "quorbeluser:x:$user:$user::$work/home:/bin/sh" >>"$work/passwd"
echo "quorbelsquat:x:$squatter:$squatter::$work/squat:/bin/sh" >>"$work/passwd"
mount --bind "$work/passwd" /etc/passwd
mkdir -p "$work/app" "$work/home" "$work/squat" "$work/shared" "$work/back" "$work/inner" \
  "$work/outer"
chown "$user:$user" "$work/app" "$work/home"
chown "$squatter:$squatter" "$work/squat"
chmod 1777 "$work/shared"
cp "$program" "$work/app/quorbel"
printf '[SetUp]\r\nScanUnknown=1\r\n' >"$work/app/QUORBEL.INI"
chown "$user:$user" "$work/app/QUORBEL.INI"

# The stuck drive: the outer share shows the inner one, whose server is
# stopped; the outer server takes the program's request and waits for ever,
# so the measuring child waits beyond the reach of any signal. Both open to
# the user (allow_other); the outer server takes every request that comes.
# Made afresh for each case (the support's watchdog ends the servers after
# a minute).
stuck_drive_start() {
  fuse_mount_start "$work/back" "$work/inner" -o allow_other &&
    fuse_mount_start "$work/inner" "$work/outer" -o allow_other --multithreaded &&
    fuse_server_stop "$work/inner"
}

as_squatter() { setpriv --reuid="$squatter" --regid="$squatter" --clear-groups "$@"; }
as_user() { setpriv --reuid="$user" --regid="$user" --clear-groups "$@"; }

# The processes of the program stuck in the kernel, uninterruptibly.
stuck_children() {
  local exe pid
  for exe in /proc/[0-9]*/exe; do
    [ "$(readlink "$exe" 2>/dev/null)" = "$work/app/quorbel" ] || continue
    pid=${exe#/proc/}
    pid=${pid%/exe}
    grep -q '^State:[[:space:]]*D' "/proc/$pid/status" 2>/dev/null && echo "$pid"
  done
}

# Ends the stuck drive, so that the stuck child's call returns, and waits
# for every process of the program to end.
stuck_drive_end() {
  local _
  dead_mount_release_all
  for _ in $(seq 100); do
    [ "$(program_processes)" -eq 0 ] && return 0
    sleep 0.1
  done
  fail "$(program_processes) process(es) of the program left once the drive answered"
}

# Each case: what the squatter puts in the user's way; the runtime
# directory the runs are given (none: unset); where the locks must land
# (none: nowhere will do); the home the runs are given.
# shellcheck disable=SC2016  # each squat is run by as_squatter's shell
cases=(
  'an open directory|mkdir -m 0777 /tmp/quorbel-$user||home/.cache/quorbel|home'
  "a link to the user's own directory|ln -s $work/home/mine /tmp/quorbel-\$user||home/.cache/quorbel|home"
  "a link to the squatter's directory|mkdir -m 0777 $work/squat/theirs && ln -s $work/squat/theirs /tmp/quorbel-\$user||home/.cache/quorbel|home"
  'a plain file|touch /tmp/quorbel-$user && chmod 666 /tmp/quorbel-$user||home/.cache/quorbel|home'
  "a link in a shared runtime directory|mkdir -m 0777 $work/squat/theirs && ln -s $work/squat/theirs $work/shared/quorbel|$work/shared|/tmp/quorbel-$user|home"
  'no place at all|touch /tmp/quorbel-$user||none|nowhere'
)
for row in "${cases[@]}"; do
  IFS='|' read -r name squat runtime place home <<<"$row"
  # A fresh start: nothing of the last case's squatter or runs.
  rm -rf "/tmp/quorbel-$user" "$work/home/.cache" "$work/home/mine" "$work/squat/theirs" \
    "$work/shared/quorbel"
  as_user mkdir -m 0700 "$work/home/mine"
  stuck_drive_start || skip "bindfs would not mount"
  as_squatter env user="$user" bash -c "$squat" || fail "$name: the squatter could not squat"
  environment=(env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CACHE_HOME -u XDG_RUNTIME_DIR
    HOME="$work/$home")
  [ -n "$runtime" ] && environment+=(XDG_RUNTIME_DIR="$runtime")
  for run in 1 2 3; do
    (cd / && as_user "${environment[@]}" "$work/app/quorbel" x) >/dev/null 2>"$work/err"
    status=$?
    # The stuck drive is listed, and critical.
    [ "$status" -eq 2 ] || fail "$name, run $run: status $status: $(cat "$work/err")"
    warnings=$(grep -c 'no directory of this user.s own for the drive locks' "$work/err")
    if [ "$place" = none ]; then
      [ "$warnings" -eq 1 ] || fail "$name, run $run: said $warnings times: $(cat "$work/err")"
    else
      grep -v '^quorbel: [A-Z]: cannot be read' "$work/err" | grep -q . &&
        fail "$name, run $run: printed $(cat "$work/err")"
    fi
    sleep 0.5  # the killed children of the run go
  done
  count=$(stuck_children | grep -c .)
  if [ "$place" = none ]; then
    [ "$count" -ge 1 ] || fail "$name: no stuck child at all"
  else
    [ "$count" -eq 1 ] || fail "$name: $count stuck children after 3 runs, not 1"
    [ "${place#/}" = "$place" ] && place="$work/$place"
    [ "$(stat -c '%u %a' "$place" 2>/dev/null)" = "$user 700" ] ||
      fail "$name: the locks' place $place is not the user's private directory"
    compgen -G "$place/drive-*.lock" >/dev/null || fail "$name: no lock in $place"
  fi
  [ -z "$(ls -A "$work/home/mine")" ] || fail "$name: a lock was made through the link"
  [ ! -e "$work/squat/theirs" ] || [ -z "$(ls -A "$work/squat/theirs")" ] ||
    fail "$name: a lock was made in the squatter's directory"
  stuck_drive_end
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "drive lock places: every squatted place passed over, one stuck child per dead drive"
