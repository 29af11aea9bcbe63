#!/usr/bin/env bash
# piuparts on the Debian package ./scripts/package made: installed into a
# clean Debian 12 system from its release suite, removed and purged, with
# nothing left behind and nothing changed that the package does not own.
# Exits 77 (skipped), saying why, without root or Debian's mirror.
#   piuparts.sh PACKAGES_DIR
# shellcheck source=../support/shell_test.sh
. "$(dirname "$0")/../support/shell_test.sh"
# shellcheck source=../../scripts/debian/common.sh
. "$(dirname "$0")/../../scripts/debian/common.sh"

packages=$(realpath -m "${1:?usage: piuparts.sh PACKAGES_DIR}")
deb=$(find "$packages" -maxdepth 1 -name 'quorbel_*_amd64.deb' 2>/dev/null | head -n 1)
[ -n "$deb" ] || skip "no Debian package in $packages; make it with ./scripts/package"
if [ "$(id -u)" -ne 0 ] && ! sudo -n true 2>/dev/null; then
  skip "piuparts needs root, and sudo asks for a password"
fi
need_programs piuparts mmdebstrap

work=$(mktemp -d /var/tmp/quorbel-piuparts.XXXXXX)
trap 'as_root rm -rf "$work"' EXIT

tarball=$("$QUORBEL_ROOT/scripts/debian/tarball.sh" test 2>"$work/tarball.log")
case $? in
  0) ;;
  3) skip "$(tail -n 1 "$work/tarball.log")" ;;
  *) echo "FAIL: no clean Debian 12 system: $(tail -n 5 "$work/tarball.log")" && exit 1 ;;
esac

# The release suite alone, as the package is built for it.
if ! as_root piuparts --basetgz="$tarball" --distribution="$DEBIAN_SUITE" \
  --mirror="$(debian_mirror) main" --no-upgrade-test --tmpdir="$work" \
  --log-file="$work/piuparts.log" "$deb" >/dev/null 2>&1; then
  grep -E -B 1 -A 3 'not owned|ERROR: (FAIL|Command failed)' "$work/piuparts.log" |
    head -n 40
  echo "FAIL: piuparts on $(basename "$deb")"
  exit 1
fi
echo "PASS: piuparts: $(basename "$deb") installs, removes and purges clean on Debian 12"
