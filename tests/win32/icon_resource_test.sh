#!/usr/bin/env bash
# The program carries its icon as icon group 1, the one its window class
# and Explorer ask for, with every size the shell draws.
#   icon_resource_test.sh PROGRAM.exe
# shellcheck source=../support/shell_test.sh
. "$(dirname "$0")/../support/shell_test.sh"
program=${1:?usage: icon_resource_test.sh PROGRAM.exe}

for tool in wrestool icotool; do
  command -v "$tool" >/dev/null || skip "$tool (icoutils) is not installed"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! wrestool --extract --type=group_icon --name=1 --output="$work/group1.ico" "$program" ||
  [ ! -s "$work/group1.ico" ]; then
  echo "FAIL: $program has no icon group 1"
  exit 1
fi
sizes=$(icotool --list "$work/group1.ico" | sed -E 's/.*--width=([0-9]+) --height=([0-9]+).*/\1x\2/' |
  sort -n | xargs)
if [ "$sizes" != "16x16 24x24 32x32 48x48 256x256" ]; then
  echo "FAIL: icon group 1 holds $sizes, not 16 24 32 48 256 pixels"
  exit 1
fi
echo "PASS: icon group 1 with $sizes"
