# shellcheck shell=bash
# shellcheck disable=SC2034 # the variables are for the scripts that source this
# Shared by the scripts that build and check the Debian package with
# Debian's own tools (sbuild, piuparts, autopkgtest), each in a root made
# from a tarball of Debian 12's release suite alone: its latest point
# release, without the updates and security suites, so that nothing this
# machine installed since can make a build or an install pass that fails on
# a new machine.

# shellcheck source=../lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

# Made once, kept outside any clone, made afresh when their recipe changes:
# root's for the machine, an ordinary user's in their own cache.
if [ "$(id -u)" -eq 0 ]; then
  DEBIAN_CACHE=${QUORBEL_DEBIAN_CACHE:-/var/cache/quorbel/debian}
else
  DEBIAN_CACHE=${QUORBEL_DEBIAN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorbel/debian}
fi
DEBIAN_SUITE=bookworm

# The build profile under which the package build also makes the Windows zip.
WIN32_PROFILE=pkg.quorbel.win32

# ensure_subordinate_ids: sbuild and autopkgtest-virt-unshare map the root
# they unpack onto the caller's subordinate ids (/etc/subuid, /etc/subgid),
# which Debian gives every user that adduser makes, but not root. Gives the
# caller a range of 65536 where it has none.
ensure_subordinate_ids() {
  local user file start
  user=$(id -un)
  for file in /etc/subuid /etc/subgid; do
    grep -q "^$user:" "$file" 2>/dev/null && continue
    start=$(awk -F: 'BEGIN { end = 100000 } $2 + $3 > end { end = $2 + $3 } END { print end }' \
      "$file" 2>/dev/null || echo 100000)
    echo "Giving $user the subordinate ids $start-$((start + 65535)) in $file" >&2
    if [ "$file" = /etc/subuid ]; then
      as_root usermod --add-subuids "$start-$((start + 65535))" "$user"
    else
      as_root usermod --add-subgids "$start-$((start + 65535))" "$user"
    fi
  done
}

# first_subordinate_id FILE: the first of the caller's ids in /etc/subuid or
# /etc/subgid, the one root in sbuild's and autopkgtest's roots is mapped
# onto.
first_subordinate_id() {
  awk -F: -v user="$(id -un)" '$1 == user { print $2; exit }' "$1"
}
