#!/usr/bin/env bash
# A network drive whose server has stopped answering, its box checked: the
# unattended run still ends within 10 s with the critical status, 2, the dead
# mount's line says "Disk Read Error", the volumes beside it carry their figures, and no
# process of the program is left behind. Ctrl-C ends a run that is waiting
# for the dead drive. The dead drive is a FUSE mount (bindfs) whose daemon is
# stopped; it is resumed and unmounted in every outcome. A drive whose call
# the kill cannot end (a FUSE request its server has taken and does not
# answer) keeps one stuck child, holding nothing of the program, however
# many runs ask for it. Needs root for the mounts; exits 77 (skipped) where
# it cannot have them or FUSE.
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=${1:?usage: dead_drive.sh PROGRAM}
program=$(readlink -f "$program")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../../support/private_mounts.sh
. "$here/../../support/private_mounts.sh"
in_private_mount_namespace "$0" "$program"

# shellcheck source=../../support/fuse_work.sh
. "$here/../../support/fuse_work.sh"
fuse_work_setup

program_mb=$(($(stat -c %s "$program") / 1048576 + 1))
mount -t tmpfs -o size=$((program_mb + 16))m tmpfs "$work" || {
  skip "cannot mount tmpfs"
}
mkdir -p "$work/app" "$work/vol" "$work/back" "$work/share" "$work/home" "$work/runtime"
mkdir -p "$work/back2" "$work/inner" "$work/outer"
chmod 700 "$work/runtime"
mount -t tmpfs -o size=40m tmpfs "$work/vol"
mount -t tmpfs -o size=7m tmpfs "$work/back"
head -c 1500000 /dev/zero >"$work/back/filler"
cp "$program" "$work/app/quorbel"
# bindfs shows as fuse.bindfs, a FUSE type of no known kind: listed under
# Unknown. Remote is checked as well, as a user with network drives would.
printf '[SetUp]\r\nScanRemote=1\r\nScanUnknown=1\r\n' >"$work/app/QUORBEL.INI"
log="$work/app/QUORBEL.LOG"

# The figures the program must print for a mounted directory.
expected_figures() {
  local blocks avail frsize total free share
  read -r blocks avail frsize < <(stat -f -c '%b %a %S' "$1")
  total=$((blocks * frsize / 1000))
  free=$((avail * frsize / 1000))
  share=0
  [ "$total" -gt 0 ] && share=$((free * 100 / total))
  [ "$free" -ge "$total" ] && [ "$total" -gt 0 ] && share=100
  printf '%9dk %9dk(%3d%%) %9dk(%3d%%)' "$total" $((total - free)) $((100 - share)) "$free" "$share"
}

run_quorbel() {
  (cd / && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_CONFIG_HOME= \
    XDG_RUNTIME_DIR="$work/runtime" "$work/app/quorbel" "$@")
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Letters of the log lines that carry these figures.
letters_with() {
  grep -F -- "$1" "$log" | cut -c 2
}

# --- The share alive: it has a letter and the figures of what it shows ------
fuse_mount_start "$work/back" "$work/share" || {
  skip "bindfs would not mount"
}
run_quorbel x >/dev/null 2>"$work/err" || fail "run with the share alive failed: $(cat "$work/err")"
back_figures=$(expected_figures "$work/back")
candidates=$(letters_with "$back_figures" | tr -d '\n')
# The tmpfs behind the share and the share itself.
[ "${#candidates}" -eq 2 ] || fail "expected two lines with '$back_figures', got '$candidates' in: $(cat "$log")"

# --- The share's server stops answering --------------------------------------
fuse_server_stop "$work/share" || fail "could not stop the share's server"
rm -f "$log"
started=$(now_ms)
timeout 30 bash -c "$(declare -f run_quorbel); work='$work'; run_quorbel x" >/dev/null 2>"$work/err"
status=$?
elapsed=$(($(now_ms) - started))
[ "$status" -eq 2 ] || fail "run with the share dead exited $status: $(cat "$work/err")"
[ "$elapsed" -lt 10000 ] || fail "run with the share dead took ${elapsed} ms"
if [ ! -f "$log" ]; then
  fail "no log after the run with the share dead"
else
  dead=$(grep -F ':  Disk Read Error' "$log" | cut -c 2 | tr -d '\n')
  [ "${#dead}" -eq 1 ] || fail "expected one 'Disk Read Error' line, got '$dead' in: $(cat "$log")"
  [[ $candidates == *"$dead"* ]] || fail "the unreadable letter $dead is not the share's ($candidates)"
  grep -q "^ $dead:  Disk Read Error"$'\r$' "$log" || fail "the dead share's line is not exactly the message"
  [ "$(letters_with "$back_figures" | tr -d '\n')" = "${candidates/$dead/}" ] ||
    fail "the tmpfs behind the share lost its figures: $(cat "$log")"
  grep -qF -- "$(expected_figures "$work/vol")" "$log" || fail "the other volume lost its figures"
fi
no_program_left || fail "$(program_processes) process(es) of the program left after the run"

# --- Ctrl-C while the run waits for the dead share ----------------------------
rm -f "$log"
# Job control gives the run a process group of its own, as a terminal does,
# and keeps SIGINT from being ignored as it is for background commands.
set -m
run_quorbel x >/dev/null 2>&1 &
set +m
group=$!
sleep 1
kill -INT -- "-$group" 2>/dev/null
ended=0
for _ in $(seq 30); do
  if ! kill -0 "$group" 2>/dev/null; then
    ended=1
    break
  fi
  sleep 0.1
done
[ "$ended" -eq 1 ] || {
  fail "Ctrl-C did not end the run within 3 s"
  kill -KILL -- "-$group" 2>/dev/null
}
wait "$group" 2>/dev/null
[ -f "$log" ] && fail "the interrupted run wrote a log: it was not waiting when interrupted"
no_program_left || fail "$(program_processes) process(es) of the program left after Ctrl-C"

# --- A drive whose call the kill cannot end, asked by run after run ----------
# The outer share shows a directory of the inner one; with the inner server
# stopped, the outer server takes the program's request and waits on the
# inner share for ever, and the program's child waits for the outer server
# beyond the reach of any signal. The outer server runs a thread per
# request, as network filesystems do, so it takes every request that comes.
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
if fuse_mount_start "$work/back2" "$work/inner" && fuse_mount_start "$work/inner" "$work/outer" --multithreaded; then
  fuse_server_stop "$work/inner"
  for run in 1 2 3; do
    rm -f "$log"
    run_quorbel x >/dev/null 2>"$work/err"
    status=$?
    # Unreadable shares are critical.
    [ "$status" -eq 2 ] || fail "run $run with the stuck share exited $status: $(cat "$work/err")"
    # The runs' killed children of the killable shares go within a moment.
    sleep 0.5
    stuck=$(stuck_children)
    count=$(echo "$stuck" | grep -c .)
    [ "$count" -eq 1 ] || fail "after run $run: $count stuck children ($stuck), not 1"
    dead=$(grep -c ':  Disk Read Error' "$log" 2>/dev/null)
    [ "$dead" -eq 3 ] || fail "run $run: $dead 'Disk Read Error' lines, not 3: $(cat "$log" 2>/dev/null)"
  done
  # What the stuck child holds: its answer pipe and its drive's lock,
  # nothing of the program's and no descriptor on the mount it measures,
  # which would keep lsof and fuser waiting on the dead share.
  for pid in $(stuck_children); do
    held=$(for fd in /proc/"$pid"/fd/*; do readlink "$fd"; done 2>/dev/null | sort)
    if ! { [ "$(echo "$held" | grep -c .)" -eq 2 ] &&
      [ "$(echo "$held" | grep -c '^pipe:')" -eq 1 ] &&
      [ "$(echo "$held" | grep -c "^$work/runtime/quorbel/")" -eq 1 ]; }; then
      fail "the stuck child holds more than its pipe and its lock: $held"
    fi
    [ "$(readlink "/proc/$pid/cwd")" = / ] || fail "the stuck child works in $(readlink "/proc/$pid/cwd")"
    # lsof and fuser stat every open file and the working directory of each
    # process: here that must answer at once.
    timeout 10 stat -L /proc/"$pid"/fd/* /proc/"$pid"/cwd >/dev/null 2>&1
    [ "$?" -ne 124 ] || fail "stat of the stuck child's open files did not answer within 10 s"
  done
  # Once the inner server answers, the stuck child's call returns and it ends.
  dead_mount_release_all
  no_program_left || fail "$(program_processes) process(es) of the program left once the shares answered"
else
  fail "the two bindfs shares would not mount"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "dead drive: the run ended in ${elapsed} ms, the share unreadable, the others measured"
