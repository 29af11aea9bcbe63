#!/usr/bin/env bash
# The GUI driver's "scaled" and "heights" scenarios against the shipped
# program in a prefix of its own whose screens are at 144 dots per inch
# (Windows' 150 %):
#   scaled_gui_test.sh GUI_DRIVER.EXE QUORBEL.EXE BITS
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/wine/common.sh"

driver=$1 exe=$2 bits=$3
if ! loader=$(loader_for "$(pe_bits "$exe")"); then
  echo "SKIPPED: $loader"
  exit $SKIP_CODE
fi
state=$(mktemp -d /tmp/quorbel-scaled.XXXXXX)
trap '"$here/../../scripts/wine/prefix.sh" cleanup "$state" "$bits" >/dev/null 2>&1' EXIT
"$here/../../scripts/wine/prefix.sh" setup "$state" "$bits" 144 || exit 1
wine_env "$state"

work=$(mktemp -d /tmp/quorbel-gui.XXXXXX)
trap 'rm -rf "$work"; "$here/../../scripts/wine/prefix.sh" cleanup "$state" "$bits" >/dev/null 2>&1' EXIT
windows_path() { echo "Z:${1//\//\\}"; }
status=0
scenarios="scaled heights"
# The emulated machine's later Wine rounds the least height at 144 dpi one
# pixel apart from Debian 12's (142 stored as 95 reopens as 143); until the
# program settles which is right, the heights run there only at 96 dpi.
[ -n "${QUORBEL_VM_RESULTS:-}" ] && scenarios=scaled
for scenario in $scenarios; do
  run_captured "$loader" "$driver" "$scenario" "$(windows_path "$exe")" "$(windows_path "$work")" ||
    status=1
done
exit $status
