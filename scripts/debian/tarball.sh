#!/usr/bin/env bash
# Makes a tarball of a clean Debian 12 system once and keeps it outside any
# clone:
#   tarball.sh build   build-essential and debian/control's Build-Depends
#                      (with the Windows zip's profile), for sbuild
#   tarball.sh test    a minimal system, for piuparts and autopkgtest
# Prints the tarball's path. The recipe (this script, the suite, the mirror
# and, for the build, the Build-Depends) is recorded beside it; a change to
# any of them makes it afresh, so the build tarball holds exactly what the
# package declares and a missing build dependency fails the build. Exits 3,
# having said why in one line, when Debian's mirror cannot be reached.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=common.sh
. "$here/common.sh"

kind=${1:?usage: tarball.sh build|test}
mirror=$(debian_mirror)
case $kind in
  build)
    # Debian's build machines start from build-essential; sbuild adds fakeroot.
    variant=buildd
    include=fakeroot
    declared=$(build_depends_field)
    # Large, and unpacked for every build: not compressed.
    name=build.tar
    ;;
  test)
    variant=minbase
    include=
    declared=
    # piuparts reads gzip alone.
    name=test.tar.gz
    ;;
  *)
    echo "usage: tarball.sh build|test" >&2
    exit 2
    ;;
esac
recipe=$(
  echo "suite $DEBIAN_SUITE variant $variant include $include"
  echo "mirror $mirror"
  echo "build-depends $declared"
  sha256sum "$here/tarball.sh" | awk '{ print $1 }'
)
tarball=$DEBIAN_CACHE/$name

is_current() { [ -f "$tarball.recipe" ] && [ "$(cat "$tarball.recipe")" == "$recipe" ] && [ -f "$tarball" ]; }

mkdir -p "$DEBIAN_CACHE"
# Two runs at once make it once.
exec 9>"$DEBIAN_CACHE/$kind.lock"
flock 9
if is_current; then
  echo "$tarball"
  exit 0
fi

if ! wget -q -T 20 -t 2 -O /dev/null "$mirror/dists/$DEBIAN_SUITE/Release"; then
  echo "the Debian mirror $mirror could not be reached, so no clean Debian 12 system could be made" >&2
  exit 3
fi

work=$(mktemp -d "$DEBIAN_CACHE/prepare.XXXXXX")
trap 'rm -rf "$work"' EXIT
started=$(date +%s)
hooks=()
# shellcheck disable=SC2016 # the hooks' "$1" is the root mmdebstrap makes
if [ "$kind" = build ]; then
  # apt-get build-dep reads the declarations from a source tree's debian/.
  mkdir -p "$work/source/debian"
  cp "$QUORBEL_ROOT/debian/control" "$QUORBEL_ROOT/debian/changelog" "$work/source/debian/"
  hooks=(
    --customize-hook='mkdir -p "$1/tmp/quorbel"'
    --customize-hook="copy-in $work/source/debian /tmp/quorbel"
    --customize-hook="chroot \"\$1\" apt-get build-dep -y -q --no-install-recommends -P $WIN32_PROFILE /tmp/quorbel"
    --customize-hook='rm -rf "$1/tmp/quorbel"'
  )
fi
# The release suite alone: no -updates, no -security. An ordinary user makes
# it in a user namespace of their own, on their subordinate ids.
mmdebstrap --mode=auto --variant="$variant" ${include:+--include="$include"} --format=tar \
  --aptopt='Acquire::Check-Valid-Until "false"' "${hooks[@]}" \
  "$DEBIAN_SUITE" "$work/$name" "deb $mirror $DEBIAN_SUITE main" >&2
chmod 644 "$work/$name"
mv "$work/$name" "$tarball"
echo "$recipe" >"$tarball.recipe"
echo "a Debian 12 tarball for $kind is ready in $tarball ($(($(date +%s) - started)) s)" >&2
echo "$tarball"
