# shellcheck shell=bash
# A FUSE mount whose server stops answering, for tests of drives that hang:
# bindfs shows a directory, and its daemon is then stopped with SIGSTOP, so
# every call on the mount waits for an answer that does not come. Sourced by
# test scripts that run as root in a private mount namespace.
#
#   fuse_mount_start SOURCE_DIR MOUNT_POINT [BINDFS_OPTION...]
#                                             mounts, the server answering
#   fuse_server_stop MOUNT_POINT              stops the server of that mount
#   fuse_server_resume MOUNT_POINT            lets it answer again
#   dead_mount_start SOURCE_DIR MOUNT_POINT   both
#   dead_mount_release_all                    resumes every server, unmounts,
#                                             ends the servers; call it from an
#                                             EXIT trap so it runs in every outcome
#
# A watchdog resumes and ends the servers even if the test itself is killed
# before its trap can run, so no stopped process outlives the test for long.

dead_mount_pids=()
dead_mount_points=()
dead_mount_watchdogs=()

# dead_mount_available: 0 when bindfs and /dev/fuse are there; else prints why.
dead_mount_available() {
  if ! command -v bindfs >/dev/null; then
    echo "bindfs is not installed"
    return 1
  fi
  if [ ! -c /dev/fuse ]; then
    echo "no /dev/fuse"
    return 1
  fi
  return 0
}

# Resumes and ends the server after a minute unless ended first itself.
dead_mount_watch() {
  local server=$1
  (
    trap - EXIT
    sleeper=
    trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
    sleep 60 &
    sleeper=$!
    wait "$sleeper"
    kill -CONT "$server" 2>/dev/null && kill "$server" 2>/dev/null
  ) </dev/null >/dev/null 2>&1 &
  dead_mount_watchdogs+=("$!")
}

fuse_mount_start() {
  local source=$1 point=$2 pid _
  shift 2
  bindfs -f "$@" "$source" "$point" </dev/null >/dev/null 2>&1 &
  pid=$!
  dead_mount_pids+=("$pid")
  dead_mount_points+=("$point")
  dead_mount_watch "$pid"
  for _ in $(seq 100); do
    mountpoint -q "$point" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

fuse_server_stop() {
  local i
  for i in "${!dead_mount_points[@]}"; do
    [ "${dead_mount_points[$i]}" = "$1" ] && kill -STOP "${dead_mount_pids[$i]}" && return 0
  done
  return 1
}

fuse_server_resume() {
  local i
  for i in "${!dead_mount_points[@]}"; do
    [ "${dead_mount_points[$i]}" = "$1" ] && kill -CONT "${dead_mount_pids[$i]}" && return 0
  done
  return 1
}

dead_mount_start() {
  fuse_mount_start "$1" "$2" && fuse_server_stop "$2"
}

dead_mount_release_all() {
  local pid point
  for pid in "${dead_mount_pids[@]}"; do kill -CONT "$pid" 2>/dev/null; done
  for point in "${dead_mount_points[@]}"; do umount -l "$point" 2>/dev/null; done
  for pid in "${dead_mount_pids[@]}" "${dead_mount_watchdogs[@]}"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  dead_mount_pids=()
  dead_mount_points=()
  dead_mount_watchdogs=()
}
