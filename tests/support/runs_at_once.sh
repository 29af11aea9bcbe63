# shellcheck shell=bash
# shellcheck disable=SC2154 # $work is the caller's
# Unattended runs of the program at once, each in a mount namespace of its
# own with one new volume, sharing one settings file: cron firing at the
# same minute in containers, or on hosts that share a home. Needs root and
# the caller's $work holding app/quorbel and shared/QUORBEL.INI, exported.
#   runs_at_once_folders RUNS  a folder $work/appN for each run: the
#                              program linked, its settings the shared file
#   runs_at_once_start ROUND   starts the runs of a round, volume N of
#                              100 + N MiB at $work/mnt/rROUND-N, and lets
#                              them go together once each has its volume
#   runs_at_once_end ROUND     waits for them: each ends with status 0 and
#                              lists its volume under a letter of its own,
#                              and the file keeps every run's line

# run_in DIR: one unattended run of the program in DIR, as cron makes it;
# its standard error in DIR/err.
run_in() {
  (cd / && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_CONFIG_HOME= \
    XDG_RUNTIME_DIR="$work/runtime" "$1/quorbel" x) >/dev/null 2>"$1/err"
}
export -f run_in

# letter_of SIZE DIR: the letter DIR's log lists the volume of SIZE MiB under.
letter_of() {
  local total=$(($1 * 1048576 / 1000))
  grep -E "^ [A-Z]: +${total}k " "$2/QUORBEL.LOG" | cut -c2
}

runs_at_once_folders() {
  local i
  runs_at_once=$1
  for i in $(seq "$runs_at_once"); do
    mkdir -p "$work/app$i"
    ln "$work/app/quorbel" "$work/app$i/quorbel"
    ln -s "$work/shared/QUORBEL.INI" "$work/app$i/QUORBEL.INI"
  done
}

runs_at_once_start() {
  local round=$1 i _
  rm -rf "$work/ready" && mkdir "$work/ready"
  # Held until every run has its volume: then they all start together.
  exec 9>"$work/gate"
  flock -x 9
  runs_at_once_pids=()
  for i in $(seq "$runs_at_once"); do
    mkdir -p "$work/mnt/r$round-$i"
    # shellcheck disable=SC2016 # expanded by the inner shell
    unshare -m --propagation private bash -c '
      mount -t tmpfs -o size=$((100 + $2))m tmpfs "$work/mnt/r$1-$2" || exit 1
      touch "$work/ready/$2"
      flock -s "$work/gate" true
      run_in "$work/app$2"
      echo $? >"$work/app$2/status"' - "$round" "$i" &
    runs_at_once_pids+=($!)
  done
  for _ in $(seq 600); do
    [ "$(find "$work/ready" -type f | wc -l)" -eq "$runs_at_once" ] && break
    sleep 0.1
  done
  [ "$(find "$work/ready" -type f | wc -l)" -eq "$runs_at_once" ] ||
    fail "round $round: not every run had mounted its volume within 60 s"
  flock -u 9
  exec 9>&-
}

runs_at_once_end() {
  local round=$1 i status letter letters=() distinct kept
  wait "${runs_at_once_pids[@]}"
  for i in $(seq "$runs_at_once"); do
    status=$(cat "$work/app$i/status" 2>/dev/null)
    [ "$status" = 0 ] || fail "round $round: run $i exited ${status:-without a status}: $(cat "$work/app$i/err")"
    letter=$(letter_of $((100 + i)) "$work/app$i")
    [ -n "$letter" ] || fail "round $round: run $i lists no letter for its volume"
    letters+=("$letter")
    # The others' volumes are not in this run's namespace: it may have
    # found them gone, and dated their lines.
    grep -q "^$letter=$work/mnt/r$round-$i\( (absent since [0-9: -]* UTC)\)\?"$'\r$' \
      "$work/shared/QUORBEL.INI" ||
      fail "round $round: no line $letter=$work/mnt/r$round-$i in the file"
  done
  distinct=$(printf '%s\n' "${letters[@]}" | sort -u | grep -c .)
  [ "$distinct" -eq "$runs_at_once" ] ||
    fail "round $round: $runs_at_once drives got $distinct letters: ${letters[*]}"
  kept=$(grep -c "^[A-Z]=$work/mnt/r$round-" "$work/shared/QUORBEL.INI")
  [ "$kept" -eq "$runs_at_once" ] || fail "round $round: the file kept $kept of $runs_at_once lines"
}
