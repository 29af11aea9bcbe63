#!/usr/bin/env bash
# The same source gives the same bytes: ./scripts/package builds the
# packages a second time, in another clean system, at another time and in
# another directory, with a compiler cache of its own (kept in AGAIN_DIR,
# so it is redone only for a changed source), and the two .deb files, the
# two -dbgsym .deb files and the two zips must be identical. What either
# build took from its cache, that build compiled itself from the same
# input once. (packages_test.sh compares the zip's program with
# the host's own build of it.)
# Exits 77 (skipped), saying why, when the packages have not been made.
# Usage: reproducible.sh PACKAGES_DIR AGAIN_DIR SOURCE_DIR
# shellcheck source=../support/shell_test.sh
. "$(dirname "$0")/../support/shell_test.sh"

packages=$(realpath -m "${1:?usage: reproducible.sh PACKAGES_DIR AGAIN_DIR SOURCE_DIR}")
again=$(realpath -m "${2:?}")
source_dir=${3:?}
changes=$(find "$packages" -maxdepth 1 -name 'quorbel_*_amd64.changes' 2>/dev/null | head -n 1)
[ -n "$changes" ] || skip "no packages in $packages; make them with ./scripts/package"

"$source_dir/scripts/package" --into "$again" >"$again.log" 2>&1
case $? in
  0) ;;
  77) skip "$(tail -n 1 "$again.log")" ;;
  *) tail -n 30 "$again.log" && echo "FAIL: the second build failed" && exit 1 ;;
esac

for first in "$packages"/quorbel*.deb "$packages"/quorbel-*-win32.zip; do
  second=$again/$(basename "$first")
  if [ ! -f "$second" ]; then
    fail "the second build made no $(basename "$first")"
  elif ! cmp -s "$first" "$second"; then
    fail "$(basename "$first") differs between two builds of one source"
    if command -v diffoscope >/dev/null; then diffoscope --text - "$first" "$second" | head -n 40; fi
  fi
done

[ "$failures" -eq 0 ] || exit 1
echo "PASS: two builds of one source gave the same packages and zip, byte for byte"
