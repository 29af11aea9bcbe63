#!/usr/bin/env bash
# Makes the Debian source package of this tree as it is (its own files, see
# scripts/source-files) in DIR and prints the .dsc's path:
#   source-package.sh DIR
# The same files give the same .dsc, byte for byte, so comparing two .dsc
# files tells whether packages were built from this tree.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(realpath -m "${1:?usage: source-package.sh DIR}")
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
mkdir -p "$dir"
tree=$(mktemp -d "$dir/tree.XXXXXX")
trap 'rm -rf "$tree"' EXIT
mkdir "$tree/quorbel-$version"
(cd "$top" && ./scripts/source-files | tar -c --null -T - -f -) | tar -x -C "$tree/quorbel-$version"
# Neither the checkout's time nor its umask may show in the tarball.
chmod -R u+rwX,go=rX "$tree/quorbel-$version"
find "$tree/quorbel-$version" -exec touch -h -d "@$(dpkg-parsechangelog -l "$top/debian/changelog" -S Timestamp)" {} +
(cd "$tree" && dpkg-source --build "quorbel-$version" >/dev/null)
mv "$tree/quorbel_$version".* "$dir/"
echo "$dir/quorbel_$version.dsc"
