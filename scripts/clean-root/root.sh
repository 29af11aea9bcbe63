#!/usr/bin/env bash
# Prepares a clean Debian 12 root once and keeps it outside any clone:
#   root.sh build     with the build dependencies the project declares
#                     (scripts/lib.sh) and nothing else, for ./scripts/package
#   root.sh install   a minimal system, for the install test
# Prints the root's directory. The recipe (this script, the suite, the
# mirror, the packages) is recorded with the root; a change to any of them
# prepares it afresh. Needs root. Exits 3, having said why in one line, when
# Debian's mirror cannot be reached.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"

kind=${1:?usage: root.sh build|install}
case $kind in
  build)
    # Debian's build machines start from build-essential.
    variant=buildd
    packages=("${BUILD_DEPENDS_LINUX[@]}" "${BUILD_DEPENDS_WINDOWS[@]}" "${BUILD_DEPENDS_PACKAGES[@]}")
    ;;
  install)
    variant=minbase
    packages=()
    ;;
  *)
    echo "usage: root.sh build|install" >&2
    exit 2
    ;;
esac

mirror=$(debian_mirror)
recipe=$(
  echo "suite $CLEAN_ROOT_SUITE variant $variant"
  echo "mirror $mirror"
  echo "packages ${packages[*]}"
  sha256sum "$here/root.sh" | awk '{ print $1 }'
)
cache=$CLEAN_ROOT_CACHE/$kind
root=$(clean_root_dir "$kind")

is_current() { [ -f "$cache/recipe" ] && [ "$(cat "$cache/recipe")" == "$recipe" ] && [ -d "$root" ]; }

[ "$(id -u)" -eq 0 ] || { echo "a clean Debian 12 root needs root to be made" >&2; exit 1; }
mkdir -p "$cache"
# Two runs at once prepare it once.
exec 9>"$cache/lock"
flock 9
if is_current; then
  echo "$root"
  exit 0
fi

if ! wget -q -T 20 -t 2 -O /dev/null "$mirror/dists/$CLEAN_ROOT_SUITE/Release"; then
  echo "the Debian mirror $mirror could not be reached, so no clean Debian 12 root could be made" >&2
  exit 3
fi

# From here on the old root no longer matches any record.
rm -f "$cache/recipe"
rm -rf "$root"
work=$(mktemp -d "$cache/prepare.XXXXXX")
trap 'rm -rf "$work"' EXIT
started=$(date +%s)
include=$(IFS=,; echo "${packages[*]}")
# The release suite alone: no -updates, no -security.
mmdebstrap --mode=root --variant="$variant" ${include:+--include="$include"} \
  --aptopt='Acquire::Check-Valid-Until "false"' \
  "$CLEAN_ROOT_SUITE" "$work/root" "deb $mirror $CLEAN_ROOT_SUITE main" >&2
mv "$work/root" "$root"
echo "$recipe" >"$cache/recipe"
echo "a clean Debian 12 root for $kind is ready in $root ($(($(date +%s) - started)) s)" >&2
echo "$root"
