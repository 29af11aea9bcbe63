#!/usr/bin/env bash
# docs/examples/nagios4.cfg under Debian's Nagios 4: nagios4 with a
# configuration of its own in a scratch directory (a host named as the
# example's, the stock "generic-service" template with short intervals, no
# web server) that reads the example as it is (the program's path alone
# changed). The service follows the test's tmpfs, covered by default and
# named by its mount point: CRITICAL at 98%, WARNING at 92%, as Nagios's
# status file shows them. Nothing of the system's own Nagios is used.
# Needs root for the mounts; exits 77 (skipped) where it cannot have them or
# Nagios.
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=${1:?usage: nagios_example.sh PROGRAM}
nagios=/usr/sbin/nagios4
[ -x "$nagios" ] || skip "Nagios 4 is not installed (nagios4-core)"
# shellcheck source=../../support/engine_example.sh
. "$(dirname "$0")/../../support/engine_example.sh"
engine_example_work "$0" "$program"

nagios_pid=
engine_cleanup() { daemon_stop "$nagios_pid"; }

cfg="$work/nagios"
mkdir -p "$cfg/checkresults"
install_example nagios4.cfg "$cfg/quorbel.cfg"
cat >"$cfg/nagios.cfg" <<EOF2
log_file=$cfg/nagios.log
cfg_file=$cfg/objects.cfg
cfg_file=$cfg/quorbel.cfg
object_cache_file=$cfg/objects.cache
precached_object_file=$cfg/objects.precache
status_file=$cfg/status.dat
status_update_interval=1
state_retention_file=$cfg/retention.dat
retain_state_information=0
nagios_user=root
nagios_group=root
check_external_commands=0
command_file=$cfg/nagios.cmd
lock_file=$cfg/nagios.lock
temp_file=$cfg/nagios.tmp
temp_path=$cfg
check_result_path=$cfg/checkresults
query_socket=$cfg/nagios.qh
interval_length=1
check_result_reaper_frequency=1
service_inter_check_delay_method=n
max_service_check_spread=1
execute_host_checks=0
enable_notifications=0
enable_flap_detection=0
use_syslog=0
log_rotation_method=n
EOF2
cat >"$cfg/objects.cfg" <<EOF2
define timeperiod {
    timeperiod_name always
    alias           always
    sunday          00:00-24:00
    monday          00:00-24:00
    tuesday         00:00-24:00
    wednesday       00:00-24:00
    thursday        00:00-24:00
    friday          00:00-24:00
    saturday        00:00-24:00
}
define command {
    command_name    check_nothing
    command_line    /bin/true
}
define contact {
    contact_name                  nobody
    host_notifications_enabled    0
    service_notifications_enabled 0
    host_notification_period      always
    service_notification_period   always
    host_notification_options     n
    service_notification_options  n
    host_notification_commands    check_nothing
    service_notification_commands check_nothing
}
define host {
    host_name               localhost
    address                 127.0.0.1
    check_command           check_nothing
    max_check_attempts      1
    check_period            always
    active_checks_enabled   0
    contacts                nobody
    notification_period     always
}
define service {
    name                    generic-service
    register                0
    max_check_attempts      1
    check_interval          2
    retry_interval          2
    check_period            always
    contacts                nobody
    notification_period     always
    notifications_enabled   0
}
EOF2
"$nagios" -v "$cfg/nagios.cfg" >"$work/verify" 2>&1 || {
  fail "Nagios refused the configuration: $(cat "$work/verify")"
  exit 1
}
"$nagios" "$cfg/nagios.cfg" </dev/null >"$work/nagios.out" 2>&1 &
nagios_pid=$!

# service_field NAME: the Disk space service's field from the status file.
service_field() {
  awk -v want="$1" '
    /^servicestatus \{/ { inside = 1; next }
    inside && /^\t}/ { inside = 0 }
    inside { line = $0; sub(/^\t/, "", line); split(line, kv, "=");
             if (kv[1] == want) { sub(/^[^=]*=/, "", line); print line } }' "$cfg/status.dat" 2>/dev/null
}

# wait_for STATES TEXT SINCE: waits up to 40 s for a check started at or
# after SINCE (epoch seconds) with a state the regular expression STATES
# matches and TEXT in its output.
wait_for() {
  local _ last state output
  for _ in $(seq 80); do
    last=$(service_field last_check)
    state=$(service_field current_state)
    output=$(service_field plugin_output)
    if [ -n "$last" ] && [ "$last" -ge "$3" ] && [[ $state =~ $1 ]] && [[ $output == *"$2"* ]]; then
      perfdata=$(service_field performance_data)
      return 0
    fi
    kill -0 "$nagios_pid" 2>/dev/null || { fail "Nagios ended: $(cat "$work/nagios.out")"; return 1; }
    sleep 0.5
  done
  fail "no state $1 with '$2' after 40 s: state '$state', output '$output'"
  return 1
}

fill_vol 98
since=$(date +%s)
if wait_for "^2$" "$work/vol 98% used" "$since"; then
  [[ $perfdata == *"'$work/vol'="* ]] || fail "the tmpfs is not in the performance data: $perfdata"
fi
fill_vol 92
since=$(date +%s)
# A warning for the tmpfs; the host's own disks may make the state worse.
wait_for "^[12]$" "$work/vol 92% used" "$since"

daemon_stop "$nagios_pid" || fail "Nagios had to be killed"
nagios_pid=
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "nagios example: the tmpfs by its mount point, CRITICAL and WARNING"
