#!/usr/bin/env bash
# docs/examples/zabbix_agentd.conf under Debian's Zabbix agent: zabbix_agentd
# in the foreground on a loopback port, as its own zabbix user (home
# /nonexistent), with a configuration of the test's own that includes the
# example as it is (the program's path alone changed) and keeps the agent's
# default Timeout of 3 s, asked by zabbix_get as a Zabbix server asks it.
# Both items name the test's tmpfs by its mount point and follow it filling
# up; with a share whose server has stopped, both still answer within the
# agent's Timeout, the share in error. Nothing of the system's own agent
# service is used.
# Needs root for the mounts; exits 77 (skipped) where it cannot have them,
# the agent, zabbix_get or FUSE.
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=${1:?usage: zabbix_example.sh PROGRAM}
agent=/usr/sbin/zabbix_agentd
zabbix_get=/usr/bin/zabbix_get
[ -x "$agent" ] || skip "the Zabbix agent is not installed (zabbix-agent)"
[ -x "$zabbix_get" ] || skip "zabbix_get is not installed (zabbix-proxy-sqlite3)"
getent passwd zabbix >/dev/null || skip "no zabbix user for the agent"
PATH=/usr/bin:$PATH
need_programs python3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../support/engine_example.sh
. "$here/../../support/engine_example.sh"
engine_example_work "$0" "$program"
# shellcheck source=../../support/dead_fuse_mount.sh
. "$here/../../support/dead_fuse_mount.sh"
why=$(dead_mount_available) || skip "$why"

agent_pid=
engine_cleanup() {
  daemon_stop "$agent_pid"
  dead_mount_release_all
}

port=$(free_port) || skip "no free loopback port"
install_example zabbix_agentd.conf "$work/quorbel.conf"
# The agent writes its process id as its own user.
mkdir -p "$work/agent"
chown zabbix "$work/agent"
cat >"$work/zabbix_agentd.conf" <<EOF2
PidFile=$work/agent/zabbix_agentd.pid
LogType=console
Server=127.0.0.1
ServerActive=
ListenIP=127.0.0.1
ListenPort=$port
StartAgents=2
Hostname=here
User=zabbix
Include=$work/quorbel.conf
EOF2
"$agent" -f -c "$work/zabbix_agentd.conf" </dev/null >"$work/agent.out" 2>&1 &
agent_pid=$!

# ask KEY: the item's value in $output; the agent is given 10 s to start
# listening.
ask() {
  local _
  for _ in $(seq 20); do
    output=$(timeout 30 "$zabbix_get" -s 127.0.0.1 -p "$port" -k "$1" 2>&1)
    [[ $output == *"Connection refused"* ]] || return 0
    kill -0 "$agent_pid" 2>/dev/null || break
    sleep 0.5
  done
  fail "the agent did not answer on port $port: $output $(cat "$work/agent.out")"
  return 1
}

# drive_field NAME FIELD: the field of the drive of that name in the JSON
# $output, and the document's status first; fails when it does not parse.
drive_field() {
  python3 -c '
import json, sys
doc = json.loads(sys.stdin.read())
drive = [d for d in doc["drives"] if d.get("name") == sys.argv[1]]
print(doc["status"], drive[0][sys.argv[2]] if drive else "(none)")' "$1" "$2" <<<"$output"
}

if ask quorbel.json; then
  got=$(drive_field "$work/vol" state) || fail "quorbel.json is not the report: $output"
  [[ $got == *" ok" ]] || fail "the empty tmpfs in quorbel.json: $got"
  fill_vol 98
  ask quorbel.json
  got=$(drive_field "$work/vol" used_percent)
  [ "$got" = "CRITICAL 98" ] || fail "a 98% full tmpfs in quorbel.json: $got ($output)"
  ask quorbel.check
  [[ $output == "QUORBEL CRITICAL - "*"$work/vol 98% used"* ]] ||
    fail "a 98% full tmpfs in quorbel.check: $output"
  [[ $output == *"'$work/vol'="* ]] || fail "quorbel.check without the tmpfs's data: $output"
  rm -f "$work/vol/filler"

  # A share that stops answering: within the agent's 3 s, never its timeout
  # (the agent's own verdict, which it gives once its Timeout has passed).
  mkdir -p "$work/back" "$work/share"
  if dead_mount_start "$work/back" "$work/share" -o allow_other; then
    for key in quorbel.json quorbel.check; do
      ask "$key"
      [[ $output != ZBX_NOTSUPPORTED* ]] || fail "$key with the share dead: $output"
    done
    ask quorbel.json
    got=$(drive_field "$work/share" reason) || fail "quorbel.json is not the report: $output"
    [ "$got" = "CRITICAL cannot be read (no answer within 2 s)" ] ||
      fail "the dead share in quorbel.json: $got"
  else
    fail "bindfs would not mount"
  fi
fi

daemon_stop "$agent_pid" || fail "the agent had to be killed"
agent_pid=
dead_mount_release_all
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "zabbix example: both items by mount point, CRITICAL, and a dead share within the agent's Timeout"
