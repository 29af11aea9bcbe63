#!/usr/bin/env bash
# Runs one scenario of the GUI driver against the shipped program, in the
# ctest run's prefix and on its Xvfb display:
#   gui_test.sh SCENARIO GUI_DRIVER.EXE QUORBEL.EXE STATE_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/wine/common.sh"

scenario=$1 driver=$2 exe=$3 state=$4
if ! loader=$(loader_for "$(pe_bits "$exe")"); then
  echo "SKIPPED: $loader"
  exit $SKIP_CODE
fi
wine_env "$state"
[ -n "${DISPLAY:-}" ] || { echo "no Xvfb display in $state" >&2; exit 1; }

work=$(mktemp -d /tmp/quorbel-gui.XXXXXX)
trap 'rm -rf "$work"' EXIT
# Z: is the prefix's view of /, so the Unix paths serve as they are.
windows_path() { echo "Z:${1//\//\\}"; }
run_captured "$loader" "$driver" "$scenario" "$(windows_path "$exe")" "$(windows_path "$work")"
