# shellcheck shell=bash
# Sourced first by every shell test: strict mode, the count of failed checks
# and the way to skip. ctest reads exit status 77 as skipped (each test's
# SKIP_RETURN_CODE).
#   fail MESSAGE...       prints "FAIL: MESSAGE" and counts it in $failures
#   skip REASON...        prints "SKIP: REASON" and exits 77
#   need_programs NAME... skips, naming the first of them not installed
set -uo pipefail

failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

skip() {
  echo "SKIP: $*"
  exit 77
}

need_programs() {
  local program
  for program; do
    command -v "$program" >/dev/null || skip "$program is not installed"
  done
}
