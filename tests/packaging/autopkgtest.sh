#!/usr/bin/env bash
# autopkgtest on the packages ./scripts/package made: the source package's
# debian/tests run against its binary package installed into a clean Debian
# 12 system (autopkgtest-virt-unshare), each test as an ordinary user.
# Exits 77 (skipped), saying why, without Debian's mirror.
#   autopkgtest.sh PACKAGES_DIR
# shellcheck source=../support/shell_test.sh
. "$(dirname "$0")/../support/shell_test.sh"
# shellcheck source=../../scripts/debian/common.sh
. "$(dirname "$0")/../../scripts/debian/common.sh"

packages=$(realpath -m "${1:?usage: autopkgtest.sh PACKAGES_DIR}")
deb=$(find "$packages" -maxdepth 1 -name 'quorbel_*_amd64.deb' 2>/dev/null | head -n 1)
dsc=$(find "$packages" -maxdepth 1 -name 'quorbel_*.dsc' 2>/dev/null | head -n 1)
{ [ -n "$deb" ] && [ -n "$dsc" ]; } || skip "no packages in $packages; make them with ./scripts/package"
need_programs autopkgtest mmdebstrap newuidmap
ensure_subordinate_ids

work=$(mktemp -d /var/tmp/quorbel-autopkgtest.XXXXXX)
trap 'rm -rf "$work"' EXIT

tarball=$("$QUORBEL_ROOT/scripts/debian/tarball.sh" test 2>"$work/tarball.log")
case $? in
  0) ;;
  3) skip "$(tail -n 1 "$work/tarball.log")" ;;
  *) echo "FAIL: no clean Debian 12 system: $(tail -n 5 "$work/tarball.log")" && exit 1 ;;
esac

# The tarball keeps no package lists: the testbed reads the release suite's.
autopkgtest --setup-commands='apt-get update -q' --output-dir="$work/out" \
  "$deb" "$dsc" -- unshare --tarball "$tarball" --release "$DEBIAN_SUITE" >"$work/log" 2>&1
status=$?
# 0: all passed; 2: some skipped, none failed; 8: no tests; others: failures
# or a testbed that would not come up.
cat "$work/out/summary" 2>/dev/null
case $status in
  0) echo "PASS: autopkgtest on $(basename "$deb")" ;;
  8) echo "FAIL: autopkgtest found no tests in $(basename "$dsc")" && exit 1 ;;
  *)
    for stderr in "$work"/out/*-stderr; do
      [ -s "$stderr" ] && echo "--- $(basename "$stderr"):" && tail -n 20 "$stderr"
    done
    grep -E '^autopkgtest \[[0-9:]+\]: ERROR|blame' "$work/log" | tail -n 5
    echo "FAIL: autopkgtest on $(basename "$deb") ended with status $status"
    exit 1
    ;;
esac
