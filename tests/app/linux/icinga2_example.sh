#!/usr/bin/env bash
# docs/examples/icinga2.conf under Debian's Icinga 2: `icinga2 daemon` with a
# configuration of the test's own in a scratch directory (its data, log,
# cache and run directories there, a host named as the node and the
# stock "generic-service" template with short intervals) that includes the
# example as it is (the program's path alone changed). The configuration
# must validate; with the test's tmpfs 98% full, Icinga 2 must see the
# service CRITICAL, and the check result it keeps in its state file names the
# tmpfs by its mount point, in the output and the performance data (which
# Icinga 2 keeps with the labels unquoted).
# Nothing of the system's own Icinga 2 is used.
# Needs root for the mounts; exits 77 (skipped) where it cannot have them or
# Icinga 2.
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=${1:?usage: icinga2_example.sh PROGRAM}
icinga2=/usr/sbin/icinga2
[ -x "$icinga2" ] || skip "Icinga 2 is not installed (icinga2-bin)"
PATH=/usr/bin:$PATH
need_programs python3
# shellcheck source=../../support/engine_example.sh
. "$(dirname "$0")/../../support/engine_example.sh"
engine_example_work "$0" "$program"

icinga_pid=
engine_cleanup() { daemon_stop "$icinga_pid"; }

dir="$work/icinga2"
mkdir -p "$dir/data" "$dir/log" "$dir/cache" "$dir/spool" "$dir/run"
install_example icinga2.conf "$dir/quorbel.conf"
cat >"$dir/icinga2.conf" <<EOF2
include <itl>
object CheckerComponent "checker" { }
object FileLogger "notices" {
  path = "$dir/log/notices.log"
  severity = "notice"
}
template Service "generic-service" {
  max_check_attempts = 1
  check_interval = 1s
  retry_interval = 1s
}
object Host NodeName {
  check_command = "dummy"
  enable_active_checks = false
}
include "quorbel.conf"
EOF2
defines=(-DNodeName=here -DRunAsUser=root -DRunAsGroup=root
  -DDataDir="$dir/data" -DLogDir="$dir/log" -DCacheDir="$dir/cache"
  -DSpoolDir="$dir/spool" -DInitRunDir="$dir/run")

if ! timeout 60 "$icinga2" daemon -C -c "$dir/icinga2.conf" "${defines[@]}" >"$dir/validate.out" 2>&1; then
  fail "Icinga 2 refused the configuration: $(grep -i -A3 'critical\|error' "$dir/validate.out")"
else
  fill_vol 98
  "$icinga2" daemon -c "$dir/icinga2.conf" "${defines[@]}" </dev/null >"$dir/daemon.out" 2>&1 &
  icinga_pid=$!
  seen=0
  for _ in $(seq 120); do
    grep -q "Checkable 'here!disk-space' .* to CRITICAL" "$dir/log/notices.log" 2>/dev/null &&
      seen=1 && break
    kill -0 "$icinga_pid" 2>/dev/null || break
    sleep 0.5
  done
  [ "$seen" -eq 1 ] ||
    fail "no CRITICAL within 60 s: $(tail -5 "$dir/daemon.out") $(grep disk-space "$dir/log/notices.log" 2>/dev/null | tail -3)"
  # The state file is written as Icinga 2 shuts down.
  daemon_stop "$icinga_pid" || fail "Icinga 2 had to be killed"
  icinga_pid=
  result=$(python3 -c '
import json, sys
text = open(sys.argv[1]).read()
at = 0
while at < len(text):
    colon = text.index(":", at)
    length = int(text[at:colon])
    record = json.loads(text[colon + 1:colon + 1 + length])
    at = colon + 1 + length + 1
    if record["type"] == "Service" and record["name"] == "here!disk-space":
        check = record["update"]["last_check_result"]
        print(check["exit_status"])
        print(check["output"].split("\n")[0])
        print(" ".join(check.get("performance_data") or []))' "$dir/data/icinga2.state" 2>&1)
  { read -r status; read -r output; read -r perfdata; } <<<"$result"
  [ "$status" = 2 ] || fail "the service's last result: $result"
  [[ $output == "QUORBEL CRITICAL - "*"$work/vol 98% used"* ]] || fail "the service's output: $output"
  [[ $perfdata == *"$work/vol="* ]] || fail "the tmpfs is not in the performance data: $perfdata"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "icinga2 example: validated, CRITICAL with the tmpfs by its mount point"
