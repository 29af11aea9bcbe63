#!/usr/bin/env bash
# Every Windows test starts through this:
#   test.sh NAME RESULTS_DIR BITS COMMAND...
# Where this machine can start programs of BITS, runs COMMAND here. Where its
# kernel runs no 32-bit code, the win32_vm test has already run every test in
# a virtual machine and left each one's status and output in RESULTS_DIR:
# this reports NAME's, as if it had run here. Inside that machine
# (QUORBEL_VM_RESULTS set) it runs COMMAND and records the result there.
set -euo pipefail
. "$(dirname "$0")/common.sh"

name=$1 results=$2 bits=$3
shift 3

if [ -n "${QUORBEL_VM_RESULTS:-}" ]; then
  out=$(mktemp /tmp/quorbel-test.XXXXXX)
  status=0
  "$@" </dev/null >"$out" 2>&1 || status=$?
  cp "$out" "$QUORBEL_VM_RESULTS/$name.out"
  echo "$status" >"$QUORBEL_VM_RESULTS/$name.status"
  cat "$out"
  rm -f "$out"
  exit $status
fi

if [ "$bits" != 32 ] || can_run_32bit; then
  exec "$@"
fi

if [ -f "$results/$name.status" ]; then
  echo "(run in the 32-bit test machine)"
  cat "$results/$name.out"
  exit "$(cat "$results/$name.status")"
fi
if [ -f "$results/skipped" ]; then
  echo "SKIPPED: $(cat "$results/skipped")"
  exit $SKIP_CODE
fi
echo "the 32-bit test machine recorded no result for $name; see the win32_vm test's output"
exit 1
