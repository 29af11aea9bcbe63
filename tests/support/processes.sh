# shellcheck shell=bash
# Waiting for a process a test started, within a limit:
#   gone_within SECONDS PID...  0 once none of the processes runs any more,
#                               1 when one still runs after SECONDS
#                               (tenths: 0.5 will do)
gone_within() {
  local tenths pid running round
  tenths=$(awk -v s="$1" 'BEGIN { printf "%d", s * 10 }')
  shift
  for round in $(seq "$tenths") last; do
    running=0
    for pid; do
      kill -0 "$pid" 2>/dev/null && running=1 && break
    done
    [ "$running" -eq 0 ] && return 0
    [ "$round" = last ] || sleep 0.1
  done
  return 1
}
