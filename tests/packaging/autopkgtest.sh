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

# The source tree the tests come from, unpacked here and marked as built
# by a debian/files (the tests build nothing): given the .dsc or an unbuilt
# tree, autopkgtest would install dpkg-dev into the testbed to unpack it
# there.
dpkg-source --no-check -x "$dsc" "$work/source" >/dev/null || {
  echo "FAIL: dpkg-source cannot unpack $dsc"
  exit 1
}
: >"$work/source/debian/files"

# run_tests TEST TARBALL_KIND: one test of debian/tests in a testbed from the
# tarball of that kind (scripts/debian/tarball.sh), which already holds
# what the test depends on besides the package: the server test's holds no
# Qt, so the package installed without its recommends must bring none; the
# desktop test's holds the window's libraries.
run_tests() {
  local test=$1 kind=$2 tarball status
  tarball=$("$QUORBEL_ROOT/scripts/debian/tarball.sh" "$kind" 2>"$work/tarball.log")
  case $? in
    0) ;;
    3) skip "$(tail -n 1 "$work/tarball.log")" ;;
    *) echo "FAIL: no clean Debian 12 system: $(tail -n 5 "$work/tarball.log")" && exit 1 ;;
  esac
  # The testbed reads the release suite's package lists again where the
  # mirror has newer ones (not their translations, which nothing here reads).
  status=0
  autopkgtest --setup-commands='apt-get update -q -o Acquire::Languages=none' \
    --output-dir="$work/out-$test" --test-name="$test" "$deb" "$work/source" -- \
    unshare --tarball "$tarball" --release "$DEBIAN_SUITE" >"$work/log-$test" 2>&1 || status=$?
  # 0: all passed; 2: some skipped, none failed; 8: no tests; others:
  # failures or a testbed that would not come up.
  cat "$work/out-$test/summary" 2>/dev/null
  case $status in
    0) return 0 ;;
    8) echo "FAIL: autopkgtest found no test $test in $(basename "$dsc")" ;;
    *)
      for stderr in "$work/out-$test"/*-stderr; do
        [ -s "$stderr" ] && echo "--- $(basename "$stderr"):" && tail -n 20 "$stderr"
      done
      grep -E '^autopkgtest \[[0-9:]+\]: ERROR|blame' "$work/log-$test" | tail -n 5
      echo "FAIL: autopkgtest's $test test on $(basename "$deb") ended with status $status"
      ;;
  esac
  return 1
}

known="desktop server"
named=$(sed -n 's/^Tests:[[:space:]]*//p' "$work/source/debian/tests/control" | tr -s ' ,' '\n' |
  grep -v '^$' | sort | xargs)
if [ "$named" != "$known" ]; then
  echo "FAIL: debian/tests names the tests '$named'; this script knows where to run '$known'"
  exit 1
fi
ok=1
run_tests server test || ok=0
run_tests desktop desktop || ok=0
[ "$ok" -eq 1 ] || exit 1
echo "PASS: autopkgtest on $(basename "$deb")"
