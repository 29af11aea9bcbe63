# shellcheck shell=bash
# shellcheck disable=SC2154 # $log and the like are scripts/bench's own
# Sourced by scripts/bench: what the open window costs while nothing
# changes, and what a change of the drives costs it. The real program and
# window module run in a private mount namespace, where a burst of tmpfs
# mounts and unmounts stands for a stick's partitions coming and going;
# strace counts every system call of the window's threads meanwhile.

# strace_total FILE: the number of calls in an strace -c summary
strace_total() { awk '$NF == "total" { print $(NF - 2) + 0; found = 1 } END { if (!found) print 0 }' "$1"; }
# strace_calls FILE NAME: the number of calls of one system call
strace_calls() { awk -v name="$2" '$NF == name { print $4 + 0; found = 1 } END { if (!found) print 0 }' "$1"; }
# cpu_ticks PID: user and system time so far, in clock ticks
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# window_changes_bench DISPLAY DIR PROGRAM MODULE
window_changes_bench() {
  local display=$1 dir=$2
  if ! command -v strace >/dev/null; then
    note_row "Idle window, and a change of the drives" "skipped: strace is not installed"
    return
  fi
  if [ "$(id -u)" -ne 0 ] || ! unshare -m --propagation private true 2>/dev/null; then
    note_row "Idle window, and a change of the drives" "skipped: needs root for a private mount namespace"
    return
  fi
  mkdir -p "$dir/app" "$dir/mnt" "$dir/runtime"
  chmod 700 "$dir/runtime"
  cp "$3" "$4" "$dir/app/"
  # shellcheck disable=SC2016
  DISPLAY=":$display" XDG_RUNTIME_DIR="$dir/runtime" unshare -m --propagation private bash -c '
    dir=$1
    . "$2"
    cd "$dir/app" || exit 1
    ./quorbel >/dev/null 2>&1 &
    window=$!
    sleep 3
    # Idle: ten seconds of nothing.
    ticks=$(cpu_ticks "$window")
    strace -c -f -p "$window" -o "$dir/idle.txt" 2>/dev/null &
    tracer=$!
    sleep 10
    kill -INT "$tracer"; wait "$tracer"
    echo "idle_ticks=$(($(cpu_ticks "$window") - ticks))"
    echo "idle_calls=$(strace_total "$dir/idle.txt")"
    # A burst of five mounts and unmounts, then time for the rescan.
    strace -c -f -p "$window" -o "$dir/change.txt" 2>/dev/null &
    tracer=$!
    sleep 1
    for _ in 1 2 3 4 5; do
      mount -t tmpfs -o size=1m tmpfs "$dir/mnt" && umount "$dir/mnt"
    done
    sleep 3
    kill -INT "$tracer"; wait "$tracer"
    # Each scan lists the block devices once: two getdents64, the second empty.
    echo "burst_scans=$(($(strace_calls "$dir/change.txt" getdents64) / 2))"
    echo "burst_calls=$(strace_total "$dir/change.txt")"
    # Ended by the signal, as meant: not a failure of the measurement.
    kill "$window"; wait "$window" || true
  ' bash "$dir" "$QUORBEL_ROOT/bench/window_changes.sh" >"$dir/result" 2>>"$log"
  local idle_ticks idle_calls burst_scans burst_calls
  idle_ticks=$(sed -n 's/^idle_ticks=//p' "$dir/result")
  idle_calls=$(sed -n 's/^idle_calls=//p' "$dir/result")
  burst_scans=$(sed -n 's/^burst_scans=//p' "$dir/result")
  burst_calls=$(sed -n 's/^burst_calls=//p' "$dir/result")
  note_row "Idle open window, 10 s (strace, /proc)" \
    "${idle_calls:-?} system calls, ${idle_ticks:-?} ticks of CPU (goal: none beyond the wait)"
  note_row "A burst of 5 mounts and unmounts while the window is open" \
    "${burst_scans:-?} scan(s), ${burst_calls:-?} system calls in all (goal: one scan)"
}
