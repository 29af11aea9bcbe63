#!/usr/bin/env bash
# docs/examples/nrpe.cfg under Debian's NRPE server: nrpe in the foreground
# on a loopback port with a configuration of the test's own that includes the
# example as it is (the program's path alone changed), asked by check_nrpe as
# a Nagios server asks it. The check covers the test's tmpfs by default, as
# its mount point, and the status and output check_nrpe gets follow it
# filling up. Nothing of the system's own NRPE service is used.
# Needs root for the mounts; exits 77 (skipped) where it cannot have them or
# NRPE.
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=${1:?usage: nrpe_example.sh PROGRAM}
nrpe=/usr/sbin/nrpe
check_nrpe=/usr/lib/nagios/plugins/check_nrpe
[ -x "$nrpe" ] || skip "NRPE is not installed (nagios-nrpe-server)"
[ -x "$check_nrpe" ] || skip "check_nrpe is not installed (nagios-nrpe-plugin)"
getent passwd nagios >/dev/null || skip "no nagios user for NRPE's checks"
# shellcheck source=../../support/engine_example.sh
. "$(dirname "$0")/../../support/engine_example.sh"
engine_example_work "$0" "$program"

nrpe_pid=
engine_cleanup() { daemon_stop "$nrpe_pid"; }

port=$(free_port) || skip "no free loopback port"
install_example nrpe.cfg "$work/quorbel.cfg"
cat >"$work/nrpe.cfg" <<EOF2
pid_file=$work/nrpe.pid
server_address=127.0.0.1
server_port=$port
nrpe_user=nagios
nrpe_group=nagios
allowed_hosts=127.0.0.1
dont_blame_nrpe=0
command_timeout=60
include=$work/quorbel.cfg
EOF2
"$nrpe" -c "$work/nrpe.cfg" -f </dev/null >"$work/nrpe.out" 2>&1 &
nrpe_pid=$!

# ask: check_nrpe's output in $output and its status in $status; the server
# is given 10 s to start listening.
ask() {
  local _
  for _ in $(seq 20); do
    output=$(timeout 30 "$check_nrpe" -H 127.0.0.1 -p "$port" -c check_quorbel 2>&1)
    status=$?
    [[ $output == *"Connection refused"* ]] || return 0
    kill -0 "$nrpe_pid" 2>/dev/null || break
    sleep 0.5
  done
  fail "NRPE did not answer on port $port: $output $(cat "$work/nrpe.out")"
  return 1
}

if ask; then
  [[ $output == "QUORBEL "* ]] || fail "not the check's output: $output"
  [[ $output == *"'$work/vol'="* ]] || fail "the tmpfs is not in the performance data: $output"
  [[ ${output%%|*} != *"$work/vol "* ]] || fail "the empty tmpfs alerts: $output"
  fill_vol 98
  ask
  [ "$status" -eq 2 ] || fail "a 98% full tmpfs: status $status, '$output'"
  [[ $output == "QUORBEL CRITICAL - "*"$work/vol 98% used"* ]] ||
    fail "a 98% full tmpfs: '$output'"
  fill_vol 92
  ask
  [[ ${output%%|*} == *"$work/vol 92% used"* ]] || fail "a 92% full tmpfs: '$output'"
  [ "$status" -ge 1 ] || fail "a 92% full tmpfs: status $status"
fi

daemon_stop "$nrpe_pid" || fail "NRPE had to be killed"
nrpe_pid=
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "nrpe example: the tmpfs by its mount point, CRITICAL and WARNING through check_nrpe"
