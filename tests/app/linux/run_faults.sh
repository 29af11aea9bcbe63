#!/usr/bin/env bash
# The unattended run when things go wrong around it, as cron meets them, in a
# private mount namespace:
#   - files that cannot be written (a full disk, a read-only log) never cost
#     an alert: every alert line comes first, the errors name the file and
#     the system's reason, the status is the drives' (2: a dead drive is
#     among them), the old files stay as they were
#     and no temporary file is left;
#   - a descriptor limit (ulimit -n 4 to 16) is never taken for a dead
#     drive: no alert for a drive that answers, no success for a run that
#     could not measure, and no process left behind;
#   - SIGTERM, SIGHUP or SIGINT to the program alone, while it waits for a
#     drive whose server has stopped, end its measuring children with it and
#     leave the files untouched;
#   - without HOME, a program that cannot write beside itself finds the home
#     directory in the password database.
# Needs root for the mounts; exits 77 (skipped) where it cannot have them or
# FUSE.
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=${1:?usage: run_faults.sh PROGRAM}
program=$(readlink -f "$program")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../../support/private_mounts.sh
. "$here/../../support/private_mounts.sh"
in_private_mount_namespace "$0" "$program"

# Descriptors a caller left open (a test harness's) would count against
# the limits tried below.
for fd in "/proc/$$/fd/"*; do
  fd=${fd##*/}
  [ "$fd" -gt 2 ] && eval "exec $fd>&-" 2>/dev/null
done

# shellcheck source=../../support/fuse_work.sh
. "$here/../../support/fuse_work.sh"
# shellcheck source=../../support/said_lines.sh
. "$here/../../support/said_lines.sh"
need_programs setpriv
# A /tmp of this namespace's own: the locks' shared place, never the host's.
# The work directory is made in it; the program and these scripts stay where
# they are, a clone under /tmp too.
private_tmp "$program" "$here" || skip "cannot mount a /tmp of this namespace's own"
fuse_work_setup

program_kb=$(($(stat -c %s "$program") / 1024 + 1))
mount -t tmpfs -o size=64m tmpfs "$work" || skip "cannot mount tmpfs"
mkdir -p "$work/app" "$work/home" "$work/runtime" "$work/healthy" "$work/healthy-back" \
  "$work/dead" "$work/dead-back"
chmod 700 "$work/runtime"
mount -t tmpfs -o size=3m tmpfs "$work/healthy-back"
mount -t tmpfs -o size=5m tmpfs "$work/dead-back"
head -c 1000000 /dev/zero >"$work/healthy-back/filler"
log="$work/app/QUORBEL.LOG"
ini="$work/app/QUORBEL.INI"

# run_quorbel [ENV...]: one unattended run of the copy in $work/app, with
# no display; status in $status, stderr in $work/err.
run_quorbel() {
  (cd / && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_CONFIG_HOME= \
    XDG_RUNTIME_DIR="$work/runtime" "$@" "$work/app/quorbel" x) >/dev/null 2>"$work/err"
  status=$?
}

# The letter of the log line that carries the figures of the mounted
# directory $1 (the FUSE share shows those of the tmpfs behind it; the one
# that is not the tmpfs itself).
figures_of() {
  local blocks avail frsize total free share
  read -r blocks avail frsize < <(stat -f -c '%b %a %S' "$1")
  total=$((blocks * frsize / 1000))
  free=$((avail * frsize / 1000))
  share=$((free * 100 / total))
  printf '%9dk %9dk(%3d%%) %9dk(%3d%%)' "$total" $((total - free)) $((100 - share)) "$free" "$share"
}

# Line numbers (in $work/err) of the first error line and the last alert.
first_error_line() { line_numbers error "$work/err" | head -1; }
last_alert_line() { line_numbers alert "$work/err" | tail -1; }

# Fingerprint of the program's directory: names, sizes and contents.
app_state() {
  (cd "$work/app" && find . -maxdepth 1 ! -name quorbel -type f -print0 | sort -z |
    xargs -0 -r sha1sum)
  find "$work/app" -maxdepth 1 -name '*.tmp'
}

# shares_fresh: the healthy share and the dead one (its server stopped),
# mounted anew when missing or older than 40 s (the support's watchdog ends
# their servers after a minute), and $healthy and $dead set to the letters of
# each share and the tmpfs behind it, found with every drive answering. The
# shares are FUSE filesystems of no known kind: listed under Unknown.
shares_since=
shares_fresh() {
  [ -n "$shares_since" ] && [ $((SECONDS - shares_since)) -lt 40 ] && return 0
  dead_mount_release_all
  no_program_left || fail "$(program_processes) process(es) left before the shares were renewed"
  fuse_mount_start "$work/healthy-back" "$work/healthy" || skip "bindfs would not mount"
  fuse_mount_start "$work/dead-back" "$work/dead" || skip "bindfs would not mount"
  shares_since=$SECONDS
  local ini_kept
  ini_kept=$(cat "$ini" 2>/dev/null)
  printf '[SetUp]\r\nScanRemote=1\r\nScanUnknown=1\r\n' >"$ini"
  run_quorbel
  [ "$status" -eq 0 ] || fail "run with every drive answering exited $status: $(cat "$work/err")"
  healthy=$(grep -F -- "$(figures_of "$work/healthy-back")" "$log" | cut -c 2 | tr -d '\n')
  dead=$(grep -F -- "$(figures_of "$work/dead-back")" "$log" | cut -c 2 | tr -d '\n')
  if [ "${#healthy}" -ne 2 ] || [ "${#dead}" -ne 2 ]; then
    fail "the shares and their tmpfs: '$healthy' and '$dead' in: $(cat "$log")"
  fi
  [ -n "$ini_kept" ] && printf '%s' "$ini_kept" >"$ini"
  fuse_server_stop "$work/dead" || fail "could not stop the dead share's server"
}

cp "$program" "$work/app/quorbel"
shares_fresh

# --- Files that cannot be written never cost an alert --------------------------
# Each case: how the files are spoilt, the alert that must come, the error
# line's reason. The program's directory is a tmpfs of its own, so that it
# can be filled.
mkdir "$work/small"
mount -t tmpfs -o size=$((program_kb + 64))k tmpfs "$work/small"
cp "$program" "$work/small/quorbel"
file_case() {
  local name=$1 spoil=$2 alert=$3 reason=$4 kept=$5 app=$work/small before
  shares_fresh
  rm -f "$app/QUORBEL.LOG" "$app/QUORBEL.INI" "$app/filler"
  chmod 644 "$app/QUORBEL.LOG" "$app/QUORBEL.INI" 2>/dev/null
  printf '[SetUp]\r\nScanRemote=1\r\nScanUnknown=1\r\n[Alert]\nUsedPercent=90\n' >"$app/QUORBEL.INI"
  printf 'old log\r\n' >"$app/QUORBEL.LOG"
  eval "$spoil"
  # shellcheck disable=SC2086  # the files that must stay, one word each
  before=$(cd "$app" && sha1sum $kept)
  (cd / && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_CONFIG_HOME= \
    XDG_RUNTIME_DIR="$work/runtime" "$app/quorbel" x) >/dev/null 2>"$work/err"
  status=$?
  # The dead share is listed: critical, whatever happened to the files.
  [ "$status" -eq 2 ] || fail "$name: status $status, not 2: $(cat "$work/err")"
  eval "grep -qE \"$alert\" \"$work/err\"" || fail "$name: no alert '$alert' in: $(cat "$work/err")"
  grep -qF -- "$reason" "$work/err" || fail "$name: no reason '$reason' in: $(cat "$work/err")"
  if [ -z "$(first_error_line)" ] || [ "$(last_alert_line)" -gt "$(first_error_line)" ]; then
    fail "$name: the alerts do not all come before the errors: $(cat "$work/err")"
  fi
  # shellcheck disable=SC2086
  [ "$(cd "$app" && sha1sum $kept)" = "$before" ] || fail "$name: $kept changed"
  [ -z "$(find "$app" -name '*.tmp')" ] || fail "$name: a temporary file was left"
}
# shellcheck disable=SC2016  # each spoiling is run where $app is set
{
  file_case "full disk" 'head -c 10m /dev/zero >"$app/filler" 2>/dev/null' \
    '^quorbel: [A-Z]: 100% used \(limit 90%\)$' \
    "($work/small/QUORBEL.LOG: No space left on device)" "QUORBEL.LOG QUORBEL.INI"
  file_case "read-only log, dead drive" 'chmod 444 "$app/QUORBEL.LOG"' \
    '^quorbel: [$dead]: cannot be read( \(no answer within 5 s\))?$' \
    "を作成できません. ($work/small/QUORBEL.LOG: Permission denied)" QUORBEL.LOG
  file_case "full disk, dead drive" 'head -c 10m /dev/zero >"$app/filler" 2>/dev/null' \
    '^quorbel: [$dead]: cannot be read( \(no answer within 5 s\))?$' \
    "$work/small/QUORBEL.INI に書き込めません. ($work/small/QUORBEL.INI: No space left on device)" \
    "QUORBEL.LOG QUORBEL.INI"
}
umount "$work/small"
no_program_left || fail "$(program_processes) process(es) left after the file cases"

# --- A descriptor limit is not a dead drive -----------------------------------
printf '[SetUp]\r\nScanRemote=1\r\nScanUnknown=1\r\n[Alert]\r\nUsedPercent=90\r\n' >"$ini"
for limit in $(seq 4 16); do
  shares_fresh
  rm -f "$log"
  # Descriptors this test inherited (from ctest or a terminal) would count
  # against the limit before the program opens any of its own.
  # shellcheck disable=SC2016
  run_quorbel bash -c 'for fd in /proc/$$/fd/*; do n=${fd##*/}
      [ "$n" -gt 2 ] && eval "exec $n>&-"; done
    ulimit -n '"$limit"' && exec "$0" "$@"'
  said=$(cat "$work/err")
  for letter in $(echo "$healthy" | grep -o .); do
    alert_lines "$work/err" | grep -q "^quorbel: $letter: " &&
      fail "ulimit -n $limit: a false alert for $letter: $said"
    if grep -q "^ $letter:  Disk Read Error" "$log" 2>/dev/null; then
      [ "$status" -ne 0 ] || fail "ulimit -n $limit: $letter unmeasured, yet status $status: $said"
      grep -q "^quorbel: $letter: cannot be measured (.*Too many open files)\$" "$work/err" ||
        fail "ulimit -n $limit: $letter unmeasured without its reason: $said"
    fi
  done
  # 2: the dead share was measured, and is critical; 3: it could not even
  # be measured, which the run says as an error with its reason.
  if error_lines "$work/err" >/dev/null; then
    error_lines "$work/err" | grep -q '(.*: .*)$' || fail "ulimit -n $limit: an error without a reason: $said"
  fi
  case $status in
    127) grep -q 'error while loading shared libraries' "$work/err" ||
      fail "ulimit -n $limit: status 127: $said" ;; # the program could not even start
    2) grep -qE "^quorbel: [$dead]: cannot be read" "$work/err" ||
         fail "ulimit -n $limit: status 2 without the dead share's alert: $said"
       if ! error_lines "$work/err" >/dev/null; then
         [ "$(grep -cF -- "$(figures_of "$work/healthy-back")" "$log")" -eq 2 ] ||
           fail "ulimit -n $limit: status 2 without the healthy share's figures"
       fi ;;
    3) error_lines "$work/err" >/dev/null || fail "ulimit -n $limit: status 3 without an error: $said"
       alert_lines "$work/err" >/dev/null && fail "ulimit -n $limit: an alert, yet status 3: $said" ;;
    *) fail "ulimit -n $limit: status $status: $said" ;;
  esac
  no_program_left || fail "ulimit -n $limit: $(program_processes) process(es) left"
done

# --- Ended by a signal while a drive does not answer --------------------------
printf 'old log\r\n' >"$log"
for signal in TERM HUP INT; do
  shares_fresh
  before=$(app_state)
  # Job control keeps SIGINT from being ignored, as it is for background
  # commands; the signal still goes to the program's pid alone.
  set -m
  (cd / && exec env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_CONFIG_HOME= \
    XDG_RUNTIME_DIR="$work/runtime" "$work/app/quorbel" x) >/dev/null 2>"$work/err" &
  run=$!
  set +m
  sleep 1
  [ "$(program_processes)" -ge 2 ] || fail "SIG$signal: the run has no child measuring the dead share"
  kill -s "$signal" "$run"
  wait "$run"
  status=$?
  [ "$status" -eq $((128 + $(kill -l "$signal"))) ] ||
    fail "SIG$signal: the run ended with $status: $(cat "$work/err")"
  # The share's server is still stopped: a child left now would be one
  # that nothing ends.
  no_program_left || fail "SIG$signal: $(program_processes) child(ren) left while the share is dead"
  [ "$(app_state)" = "$before" ] || fail "SIG$signal: the files changed: $(ls -l "$work/app")"
done

# --- No HOME: the home directory from the password database -------------------
# The program's directory read-only, a user of its own whose home is the
# password database's alone: a private copy of /etc/passwd, in this mount
# namespace only.
user=54329
cp /etc/passwd "$work/passwd"
echo "quorbeltest:x:$user:$user::$work/nohome-user:/bin/sh" >>"$work/passwd"
mount --bind "$work/passwd" /etc/passwd
mkdir -p "$work/nohome-user" "$work/ro"
chown "$user:$user" "$work/nohome-user"
cp "$program" "$work/ro/quorbel"
chmod 755 "$work" "$work/ro"
mount --bind "$work/ro" "$work/ro" && mount -o remount,ro,bind "$work/ro"
(cd / && env -u HOME -u XDG_CONFIG_HOME -u XDG_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY \
  setpriv --reuid="$user" --regid="$user" --clear-groups "$work/ro/quorbel" x) >/dev/null 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 2 ] || fail "without HOME: status $status: $(cat "$work/err")"
[ -f "$work/nohome-user/.config/quorbel/QUORBEL.LOG" ] ||
  fail "without HOME: no log in the password database's home: $(cat "$work/err")"
umount /etc/passwd

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "run faults: alerts before files, reasons, limits, signals and HOME all hold"
