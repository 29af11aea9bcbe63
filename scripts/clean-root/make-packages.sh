#!/usr/bin/env bash
# Run inside the clean build root by ./scripts/package, on a copy of the
# tree, as an ordinary user and without network: builds the Linux program,
# its window module and the 32-bit Windows program, and makes
#   build/packages/quorbel_VERSION-REVISION_amd64.deb
#   build/packages/quorbel-VERSION-win32.zip
# Only what the build dependencies brought is at hand here.
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$PWD
out=$top/build/packages
if command -v ccache >/dev/null; then export CMAKE_CXX_COMPILER_LAUNCHER=ccache; fi
jobs=$(nproc)

cmake --preset linux -DBUILD_TESTING=OFF -DQUORBEL_PACKAGE_CHECKS=OFF >/dev/null
cmake --build --preset linux -j "$jobs" --target quorbel_package_files
cmake --preset win32 -DBUILD_TESTING=OFF >/dev/null
cmake --build --preset win32 -j "$jobs" --target quorbel
mkdir -p "$out"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- Debian package ----------------------------------------------------------
(cd "$top/build/linux" && cpack --config CPackConfig.cmake -B "$work/cpack")
deb=$(find "$work/cpack" -maxdepth 1 -name '*.deb')
[ "$(wc -l <<<"$deb")" -eq 1 ] || { echo "package: CPack made no single .deb" >&2; exit 1; }
mv "$deb" "$out/"

# --- Windows zip -------------------------------------------------------------
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$top/build/linux/CPackConfig.cmake")
zip_name="quorbel-$version-win32.zip"
mkdir "$work/zip"
cp "$top/build/win32/quorbel.exe" "$work/zip/quorbel.exe"
# Notepad before Windows 10 shows a file with bare LF line ends as one line.
sed 's/$/\r/' "$top/packaging/windows/README.txt" >"$work/zip/README.txt"
sed 's/$/\r/' "$top/LICENSE" >"$work/zip/LICENSE.txt"
# The release's date on every entry, so that the same build gives the same zip.
release_time=$(dpkg-parsechangelog -l "$top/packaging/debian/changelog" -S Timestamp)
touch -d "@$release_time" "$work/zip"/*
(cd "$work/zip" && TZ=UTC zip -q -X "$out/$zip_name" quorbel.exe README.txt LICENSE.txt)
