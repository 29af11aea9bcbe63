#!/usr/bin/env bash
# Makes a tarball of a clean Debian 12 system once and keeps it outside any
# clone:
#   tarball.sh build    build-essential and debian/control's Build-Depends
#                       (with the Windows zip's profile), for sbuild
#   tarball.sh test     a minimal system with what debian/tests' server test
#                       depends on besides the package, for piuparts and
#                       that test
#   tarball.sh desktop  the same with what the desktop test depends on (Qt,
#                       an X server) and autopkgtest needs, for that test
# Prints the tarball's path. The recipe (this script, the suite, the mirror,
# the suite's release and what the tarball must hold) is recorded beside it;
# a change to any of them makes it afresh, so the build tarball holds
# exactly what the package declares and a missing build dependency fails the
# build. Each keeps the suite's package lists, so that apt in a root
# unpacked from it reads them again only when the mirror has new ones; a
# point release makes the tarballs afresh. Exits 3, having said why in one
# line, when Debian's mirror cannot be reached.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=common.sh
. "$here/common.sh"

kind=${1:?usage: tarball.sh build|test|desktop}
mirror=$(debian_mirror)
# What debian/tests/control's test NAME depends on, one package a line,
# without the package under test (@).
test_depends() {
  awk -v name="$1" '
    /^Tests:/ { on = ($2 == name); field = 0; next }
    /^[A-Za-z-]+:/ { field = ($1 == "Depends:"); sub(/^Depends:/, "") }
    on && field { print }
  ' "$QUORBEL_ROOT/debian/tests/control" | tr ',' '\n' | sed 's/^[[:space:]]*//; s/[[:space:]]*$//' |
    grep -v -e '^$' -e '^@$' -e '^#' | sort -u
}
# Nothing in a root unpacked from these need survive a crash: dpkg skips
# its syncs there (force-unsafe-io), eatmydata spares it all syncs while the
# tarball is made, and piuparts uses it where the root holds it.
case $kind in
  build)
    # Debian's build machines start from build-essential; sbuild adds
    # fakeroot, and the builds keep their compiler output in ccache.
    variant=buildd
    include=(fakeroot ccache)
    declared=$(build_depends_field)
    # Large, and unpacked for every build: not compressed.
    name=build.tar
    ;;
  test)
    variant=minbase
    # Not apt-utils, which autopkgtest would install: with it, apt leaves a
    # directory of debconf's behind that piuparts would blame on the
    # package.
    mapfile -t include < <(echo eatmydata && test_depends server)
    declared=
    # piuparts reads gzip alone.
    name=test.tar.gz
    ;;
  desktop)
    variant=minbase
    # apt-utils: autopkgtest serves the package to the testbed's apt with it.
    mapfile -t include < <(echo eatmydata apt-utils | tr ' ' '\n' && test_depends server &&
      test_depends desktop)
    declared=
    name=desktop.tar
    ;;
  *)
    echo "usage: tarball.sh build|test|desktop" >&2
    exit 2
    ;;
esac
if ! release=$(wget -q -T 20 -t 2 -O - "$mirror/dists/$DEBIAN_SUITE/Release"); then
  echo "the Debian mirror $mirror could not be reached, so no clean Debian 12 system could be made" >&2
  exit 3
fi
recipe=$(
  echo "suite $DEBIAN_SUITE $(grep -m 1 '^Version:' <<<"$release") variant $variant"
  echo "include ${include[*]}"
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
mmdebstrap --mode=auto --variant="$variant" --include="$(IFS=,; echo "${include[*]}")" \
  --format=tar --aptopt='Acquire::Check-Valid-Until "false"' --dpkgopt=force-unsafe-io "${hooks[@]}" \
  --hook-dir=/usr/share/mmdebstrap/hooks/eatmydata --skip=cleanup/apt/lists \
  "$DEBIAN_SUITE" "$work/$name" "deb $mirror $DEBIAN_SUITE main" >&2
chmod 644 "$work/$name"
mv "$work/$name" "$tarball"
echo "$recipe" >"$tarball.recipe"
echo "a Debian 12 tarball for $kind is ready in $tarball ($(($(date +%s) - started)) s)" >&2
echo "$tarball"
