# Shared by scripts/run and scripts/test: installs the Debian packages the
# build needs, and only when something is missing.

QUORBEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The build dependencies: what building the shipped programs and their
# packages needs, and nothing more. The host's installs below and the clean
# Debian 12 root that ./scripts/package builds in both read these lists, so a
# package missing here fails that build at once.
BUILD_DEPENDS_LINUX=(cmake make g++ pkg-config qt6-base-dev libgl-dev libxcb1-dev librsvg2-bin
  ccache)
BUILD_DEPENDS_WINDOWS=(g++-mingw-w64-i686 icoutils)
BUILD_DEPENDS_PACKAGES=(dpkg-dev zip file binutils)

# Packages for the Linux program and its tests; the third line runs the
# window on Wayland (weston nested in Xvfb) and finds it on a screenshot, the
# last reads the monitoring check back and runs it under Nagios and beside
# check_disk.
LINUX_PACKAGES=("${BUILD_DEPENDS_LINUX[@]}" libgtest-dev libgmock-dev xvfb xauth x11-utils
  fonts-noto-cjk fonts-dejavu-core openbox xdotool bindfs fuse3 acl strace
  weston qt6-wayland imagemagick
  python3 nagios4-core monitoring-plugins-basic)
# Packages for the Windows programs and running them under Wine; the last
# line builds and boots the virtual machine that runs the 32-bit tests where
# the kernel runs no 32-bit code.
WINDOWS_PACKAGES=("${BUILD_DEPENDS_WINDOWS[@]}" g++-mingw-w64-x86-64 librsvg2-bin wine wine64
  wine32:i386 xvfb fonts-wine fonts-ipafont-gothic imagemagick
  debootstrap wget e2fsprogs qemu-system-x86)
# Packages for the sanitizer and fuzzing builds and the benchmarks.
CHECK_PACKAGES=(clang libclang-rt-14-dev libbenchmark-dev hyperfine jq time strace)
# Packages for making the Debian package and the Windows zip in a clean
# Debian 12 root, and checking them.
PACKAGE_PACKAGES=("${BUILD_DEPENDS_PACKAGES[@]}" mmdebstrap wget unzip lintian
  desktop-file-utils appstream man-db)

missing_packages() {
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
      printf '%s\n' "$pkg"
  done
}

ensure_packages() {
  local missing
  missing=$(missing_packages "$@")
  [ -z "$missing" ] && return 0
  if printf '%s\n' "$missing" | grep -q ':i386$' &&
    ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  echo "Installing: $(echo $missing)" >&2
  as_root apt-get update -q >&2
  # shellcheck disable=SC2086
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing >&2
}

# configure_and_build PRESET [TARGET...]: configure once, then build
# incrementally (everything, or just the targets named).
configure_and_build() {
  local preset=$1
  shift
  # A compiler cache outside the clone makes a rebuild from a new clone cheap.
  if command -v ccache >/dev/null; then export CMAKE_CXX_COMPILER_LAUNCHER=ccache; fi
  (cd "$QUORBEL_ROOT" &&
    cmake --preset "$preset" >/dev/null &&
    cmake --build --preset "$preset" -j "$(nproc)" ${1:+--target "$@"})
}

# debian_mirror: the Debian mirror apt uses on this machine, else Debian's own.
debian_mirror() {
  local uri
  uri=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 2>/dev/null |
    awk '$2 !~ /-security$/ && $1 ~ /\/debian\/?$/ { print $1; exit }')
  uri=${uri:-http://deb.debian.org/debian/}
  echo "${uri%/}"
}
