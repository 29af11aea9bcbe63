# shellcheck shell=bash
# Shared by the tests that run an example from docs/examples under its real
# monitoring engine, sourced after shell_test.sh:
#   engine_example_work SCRIPT PROGRAM
#       enters a private mount namespace (SCRIPT and PROGRAM stay reachable),
#       makes $work with a 10 MiB tmpfs at $work/vol and the program at
#       $work/app/quorbel, both open to the engine's own user, and sets
#       $examples to the examples' directory.
#   install_example NAME DEST
#       copies the example as it is, the program's path alone changed.
#   fill_vol PERCENT
#       fills $work/vol to PERCENT per cent of its 10 MiB as df rounds it
#       (up): a whole number of its 4 KiB pages, one short of the share.
#   free_port
#       a loopback TCP port nobody listens on now, on standard output.
#   daemon_stop PID
#       ends the daemon and every process under it, TERM first, KILL after
#       5 s; 1 when it had to be killed.
# A test defines engine_cleanup for its own servers; it runs first on exit.

_engine_example_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=private_mounts.sh
. "$_engine_example_dir/private_mounts.sh"
# shellcheck source=processes.sh
. "$_engine_example_dir/processes.sh"
# shellcheck source=tmpfs_work.sh
. "$_engine_example_dir/tmpfs_work.sh"
examples=$(cd "$_engine_example_dir/../../docs/examples" && pwd)

tmpfs_work_cleanup() {
  declare -F engine_cleanup >/dev/null && engine_cleanup
  return 0
}

engine_example_work() {
  local script=$1 program
  program=$(readlink -f "$2")
  in_private_mount_namespace "$script" "$program"
  tmpfs_work "$program" 1 4
  # The engines run their checks as a user of their own (nagios, zabbix).
  chmod 755 "$work"
  mkdir -p "$work/app" "$work/vol"
  mount -t tmpfs -o size=10m,mode=755 tmpfs "$work/vol"
  cp "$program" "$work/app/quorbel"
  chmod 755 "$work/app" "$work/app/quorbel"
}

install_example() {
  sed "s|/usr/bin/quorbel|$work/app/quorbel|g" "$examples/$1" >"$2"
}

fill_vol() {
  rm -f "$work/vol/filler"
  head -c $(((2560 * $1 / 100 - 1) * 4096)) /dev/zero >"$work/vol/filler"
}

free_port() {
  local port hex
  for _ in $(seq 50); do
    # Within what every engine takes (the Zabbix agent none past 32767).
    port=$((20000 + RANDOM % 10000))
    hex=$(printf '%04X' "$port")
    grep -q "^ *[0-9]*: [0-9A-F]*:$hex " /proc/net/tcp /proc/net/tcp6 2>/dev/null || {
      echo "$port"
      return 0
    }
  done
  return 1
}

_process_tree() {
  local pid=$1 child children=()
  [ -r "/proc/$pid/task/$pid/children" ] || return 0
  read -r -a children <"/proc/$pid/task/$pid/children" || true
  for child in "${children[@]}"; do
    echo "$child"
    _process_tree "$child"
  done
}

daemon_stop() {
  local pid=$1 tree status=0
  [ -n "$pid" ] || return 0
  tree=$(_process_tree "$pid")
  kill -TERM "$pid" 2>/dev/null
  if ! gone_within 5 "$pid"; then
    kill -KILL "$pid" 2>/dev/null
    status=1
  fi
  wait "$pid" 2>/dev/null
  for child in $tree; do kill -KILL "$child" 2>/dev/null; done
  return "$status"
}
