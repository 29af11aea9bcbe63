#!/usr/bin/env bash
# Starts a Windows test program in the ctest run's Wine prefix:
#   run.sh STATE_DIR PROGRAM.exe [ARGUMENTS...]
# Exits with the program's status, or 77 (skipped) when this machine cannot
# start it.
set -euo pipefail
. "$(dirname "$0")/common.sh"

state=$1 program=$2
shift 2
if ! loader=$(loader_for "$(pe_bits "$program")"); then
  echo "SKIPPED: $loader" >&2
  exit $SKIP_CODE
fi
if [ ! -d "$state/prefix" ]; then
  echo "no Wine prefix in $state: the wine_prefix_setup test makes it" >&2
  exit 1
fi
wine_env "$state"
run_captured "$loader" "$program" "$@"
