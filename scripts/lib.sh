# shellcheck shell=bash
# shellcheck disable=SC2034 # the lists are for the scripts that source this
# Shared by scripts/run and scripts/test: installs the Debian packages the
# build needs, and only when something is missing.

QUORBEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The build dependencies are declared once, in debian/control's
# Build-Depends (the Windows program's under the pkg.quorbel.win32 profile):
# ensure_build_depends installs them on the host, and ./scripts/package
# builds in a clean Debian 12 system holding those alone. The lists below are
# what the tests, checks and tools need beyond them, one package a line.

# Packages for the Linux program's tests, in groups after the first (the
# tests' libraries and tools, FUSE, fonts, the window on Xvfb under openbox):
# the window on Wayland (weston nested in Xvfb), found on a screenshot; the
# monitoring check read back and run under Nagios, Icinga 2, NRPE and the
# Zabbix agent (zabbix_get comes with the SQLite proxy) and beside
# check_disk; the desktop notice on a session bus of the test's own (dunst),
# and FAT volumes; the window read as a screen reader reads it, over the
# accessibility bus (at-spi2-core's launcher and registry, walked with
# python3-dbus).
LINUX_PACKAGES=(
  acl
  ccache
  fonts-dejavu-core
  fonts-noto-cjk
  fuse3
  bindfs
  libgmock-dev
  libgtest-dev
  openbox
  strace
  x11-utils
  xauth
  xdotool
  xvfb
  imagemagick
  qt6-wayland
  weston
  monitoring-plugins-basic
  nagios4-core
  icinga2-bin
  nagios-nrpe-server
  nagios-nrpe-plugin
  zabbix-agent
  zabbix-proxy-sqlite3
  python3
  dbus-bin
  dbus-daemon
  dunst
  dosfstools
  at-spi2-core
  python3-dbus
)
# Packages for the Windows programs and running them under Wine; the last
# group builds and boots the virtual machine that runs the 32-bit tests
# where the kernel runs no 32-bit code.
WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64
  fonts-ipafont-gothic
  fonts-wine
  imagemagick
  wine
  wine32:i386
  wine64
  xvfb
  debootstrap
  e2fsprogs
  qemu-system-x86
  wget
)
# Packages for the sanitizer and fuzzing builds, the benchmarks and the
# shell scripts' check.
CHECK_PACKAGES=(
  clang
  hyperfine
  jq
  libbenchmark-dev
  libclang-rt-14-dev
  shellcheck
  strace
  time
)
# Packages for building the Debian package and the Windows zip in a clean
# Debian 12 system and checking them with Debian's tools.
PACKAGE_PACKAGES=(
  appstream
  autopkgtest
  desktop-file-utils
  devscripts
  file
  lintian
  man-db
  mmdebstrap
  piuparts
  sbuild
  uidmap
  unzip
  wget
)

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
  echo "Installing: $(tr '\n' ' ' <<<"$missing")" >&2
  as_root apt-get update -q >&2
  # shellcheck disable=SC2086
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -o DPkg::Lock::Timeout=600 -y -q --no-install-recommends $missing >&2
}

# build_depends_field: debian/control's Build-Depends, on one line.
build_depends_field() {
  awk '/^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, ""); printf "%s", $0; next }
       on && /^[ \t]/ { printf "%s", $0; next }
       { on = 0 }' "$QUORBEL_ROOT/debian/control" | tr -s ' \t' ' ' | sed 's/^ //; s/ $//'
}

# ensure_build_depends: installs what debian/control's Build-Depends name,
# the Windows program's too, when dpkg-checkbuilddeps finds something unmet.
ensure_build_depends() {
  ensure_packages dpkg-dev
  (cd "$QUORBEL_ROOT" && dpkg-checkbuilddeps -P pkg.quorbel.win32 2>/dev/null) && return 0
  echo "Installing the build dependencies debian/control declares" >&2
  as_root apt-get update -q >&2
  (cd "$QUORBEL_ROOT" && as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get build-dep -o DPkg::Lock::Timeout=600 -y -q --no-install-recommends -P pkg.quorbel.win32 ./) >&2
}

# configure_and_build PRESET [TARGET...]: configure once, then build
# incrementally (everything, or just the targets named).
configure_and_build() {
  local preset=$1
  shift
  # A compiler cache outside the clone makes a rebuild from a new clone cheap,
  # wherever that clone is: paths within it are hashed relative to it, and
  # the build directory is left out of the hash (the debug builds' recorded
  # directory may then name the clone that compiled an object first).
  if command -v ccache >/dev/null; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
    export CCACHE_BASEDIR=$QUORBEL_ROOT CCACHE_NOHASHDIR=true
  fi
  (cd "$QUORBEL_ROOT" &&
    cmake --preset "$preset" >/dev/null &&
    cmake --build --preset "$preset" -j "$(nproc)" ${1:+--target "$@"})
}

# debian_mirror: the Debian mirror apt uses on this machine, else Debian's own.
debian_mirror() {
  local uri
  # shellcheck disable=SC2016 # apt's own placeholders
  uri=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 2>/dev/null |
    awk '$2 !~ /-security$/ && $1 ~ /\/debian\/?$/ { print $1; exit }')
  uri=${uri:-http://deb.debian.org/debian/}
  echo "${uri%/}"
}
