#!/usr/bin/env bash
# The program under a real monitoring engine: Debian's Nagios 4 with a
# configuration of its own in a scratch directory (no web server), running
# `quorbel --check` as a service check every two seconds, with its levels,
# mount points and deadline on the command line as engines keep them and no
# settings file. The test reads the service's state and plugin output from
# Nagios's status file and sees OK, then WARNING, then CRITICAL as a tmpfs
# fills, and then, with a share whose server has stopped, CRITICAL from
# checks that each end within the deadline given: never a hung check. It ends every process it started.
# Needs root for the mounts; exits 77 (skipped) where it cannot have them,
# Nagios or FUSE.
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=${1:?usage: nagios_engine.sh PROGRAM}
program=$(readlink -f "$program")
here=$(cd "$(dirname "$0")" && pwd)
nagios=/usr/sbin/nagios4
[ -x "$nagios" ] || skip "Nagios 4 is not installed (nagios4-core)"
# Debian's python3, the one the test dependencies declare, before any other
# a user's PATH may put first.
PATH=/usr/bin:$PATH
need_programs python3

# shellcheck source=../../support/private_mounts.sh
. "$here/../../support/private_mounts.sh"
in_private_mount_namespace "$0" "$program"
# shellcheck source=../../support/dead_fuse_mount.sh
. "$here/../../support/dead_fuse_mount.sh"
# shellcheck source=../../support/processes.sh
. "$here/../../support/processes.sh"
why=$(dead_mount_available) || skip "$why"

nagios_pid=
# Nagios's own processes (its workers) end with it; any left are ended by id.
nagios_family() {
  local pid=$1 child children=()
  [ -r "/proc/$pid/task/$pid/children" ] || return 0
  read -r -a children <"/proc/$pid/task/$pid/children" || true
  for child in "${children[@]}"; do
    echo "$child"
    nagios_family "$child"
  done
}
stop_nagios() {
  [ -n "$nagios_pid" ] || return 0
  local family
  family=$(nagios_family "$nagios_pid")
  kill -TERM "$nagios_pid" 2>/dev/null
  gone_within 5 "$nagios_pid"
  kill -KILL "$nagios_pid" 2>/dev/null
  wait "$nagios_pid" 2>/dev/null
  for pid in $family; do kill -KILL "$pid" 2>/dev/null; done
  nagios_pid=
}
# shellcheck source=../../support/tmpfs_work.sh
. "$here/../../support/tmpfs_work.sh"
tmpfs_work_cleanup() {
  stop_nagios
  dead_mount_release_all
}
tmpfs_work "$program" 1 8
mkdir -p "$work/app" "$work/runtime" "$work/vol" "$work/back" "$work/share" "$work/nagios/checkresults"
chmod 700 "$work/runtime"
mount -t tmpfs -o size=10m tmpfs "$work/vol"
cp "$program" "$work/app/quorbel"
ini="$work/app/QUORBEL.INI"
run_env=(env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/runtime" HOME="$work")

# The command line alone says what to check: a settings file with other
# levels beside the program changes nothing of it.
printf '[SetUp]\r\nScanFixed=1\r\n[Alert]\r\nUsedPercent=1\r\nCriticalUsedPercent=2\r\n' >"$ini"
fuse_mount_start "$work/back" "$work/share" || skip "bindfs would not mount"

# --- Nagios, configured in the scratch directory -----------------------------
cfg="$work/nagios"
cat >"$cfg/nagios.cfg" <<EOF2
log_file=$cfg/nagios.log
cfg_file=$cfg/objects.cfg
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
service_check_timeout=60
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
    command_name    check_quorbel
    command_line    ${run_env[*]} $work/app/quorbel --check -w 80% -c 95% -t 3 -p $work/vol -p $work/share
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
    host_name               here
    address                 127.0.0.1
    check_command           check_nothing
    max_check_attempts      1
    check_period            always
    active_checks_enabled   0
    contacts                nobody
    notification_period     always
}
define service {
    host_name               here
    service_description     Disk space
    check_command           check_quorbel
    max_check_attempts      1
    check_interval          2
    retry_interval          2
    check_period            always
    contacts                nobody
    notification_period     always
    notifications_enabled   0
}
EOF2
"$nagios" -v "$cfg/nagios.cfg" >"$work/verify" 2>&1 || { fail "Nagios refused the configuration: $(cat "$work/verify")"; exit 1; }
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

# wait_for STATE PREFIX SINCE: waits up to 40 s for a check started at or
# after SINCE (epoch seconds) with that state and output; the last seen in
# $state, $output, $took.
wait_for() {
  local _ last
  for _ in $(seq 80); do
    last=$(service_field last_check)
    state=$(service_field current_state)
    output=$(service_field plugin_output)
    took=$(service_field check_execution_time)
    if [ -n "$last" ] && [ "$last" -ge "$3" ] && [ "$state" = "$1" ] && [[ $output == "$2"* ]]; then
      return 0
    fi
    kill -0 "$nagios_pid" 2>/dev/null || { fail "Nagios ended: $(cat "$work/nagios.out")"; return 1; }
    sleep 0.5
  done
  fail "no state $1 '$2…' after 40 s: state '$state', output '$output', $(service_field last_check) >= $3?"
  return 1
}

since=$(date +%s)
wait_for 0 "QUORBEL OK - " "$since"
head -c 8600000 /dev/zero >"$work/vol/filler"  # about 83 % of 10 MiB
since=$(date +%s)
wait_for 1 "QUORBEL WARNING - $work/vol 83% used" "$since"
head -c 1600000 /dev/zero >>"$work/vol/filler"  # about 98 %
since=$(date +%s)
wait_for 2 "QUORBEL CRITICAL - $work/vol 98% used" "$since"
rm -f "$work/vol/filler"

# --- A share whose server stops: CRITICAL within the deadline, every time ----
since=$(date +%s)
wait_for 0 "QUORBEL OK - 2 drives" "$since"
fuse_server_stop "$work/share" || fail "could not stop the share's server"
since=$(date +%s)
wait_for 2 "QUORBEL CRITICAL - " "$since"
[[ $output == "QUORBEL CRITICAL - $work/share cannot be read (no answer within 3 s)"* ]] ||
  fail "dead share: output '$output'"
# Three checks in a row: each one answers within the deadline.
seen=0
previous=$(service_field last_check)
for _ in $(seq 120); do
  [ "$seen" -ge 3 ] && break
  sleep 0.5
  last=$(service_field last_check)
  [ "$last" = "$previous" ] && continue
  previous=$last
  seen=$((seen + 1))
  took=$(service_field check_execution_time)
  output=$(service_field plugin_output)
  state=$(service_field current_state)
  [ "$state" = 2 ] || fail "check $seen with the share dead: state $state, '$output'"
  [[ $output == "QUORBEL CRITICAL - "* ]] || fail "check $seen with the share dead: '$output'"
  python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) < 6 else 1)' "$took" ||
    fail "check $seen took $took s"
done
[ "$seen" -ge 3 ] || fail "only $seen checks ran with the share dead"

stop_nagios
dead_mount_release_all
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "nagios engine: OK, WARNING, CRITICAL and a dead share's CRITICAL within the deadline"
