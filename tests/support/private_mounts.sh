# Sourced by the tests that mount volumes of their own. They run in a
# private mount namespace, so that nothing they mount ever reaches the
# host's mount table, and whatever they leave mounted goes with them. The
# machine's own mounts that the namespace starts with are hidden there
# (hide_foreign_mounts), so that the program meets the mounts the test
# makes and the system's own, never a container's, an automounter's, a
# package build's or a stopped share another user left.

# in_private_mount_namespace SCRIPT [ARGUMENTS...]: runs the script again in
# a new private mount namespace, unless this already is one; exits 77
# (skipped) where that cannot be had. The arguments that are paths, the
# script first, stay reachable.
in_private_mount_namespace() {
  case ${QUORBEL_IN_NAMESPACE:-} in
    new)
      export QUORBEL_IN_NAMESPACE=1
      hide_foreign_mounts "$@"
      return 0
      ;;
    ?*) return 0 ;;
  esac
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: needs root to mount test volumes"
    exit 77
  fi
  if ! unshare -m --propagation private true 2>/dev/null; then
    echo "SKIP: cannot make a private mount namespace here"
    exit 77
  fi
  exec env QUORBEL_IN_NAMESPACE=new unshare -m --propagation private "$@"
}

# in_quiet_mount_namespace SCRIPT [ARGUMENTS...]: as in_private_mount_namespace
# for a test that mounts nothing itself but runs the program on the
# machine's mount table; where no namespace can be had (not root) it goes on
# in this one.
in_quiet_mount_namespace() {
  [ -n "${QUORBEL_IN_NAMESPACE:-}" ] && { in_private_mount_namespace "$@"; return 0; }
  if [ "$(id -u)" -ne 0 ] || ! unshare -m --propagation private true 2>/dev/null; then
    return 0
  fi
  in_private_mount_namespace "$@"
}

# _mount_kept POINT PATH...: 0 for the mounts the system itself is made
# of: the root, the top directories (/usr, /home, /tmp, ...), /var/tmp,
# everything under /proc, /sys and /dev, and the mounts on the way to each
# PATH.
_mount_kept() {
  local point=$1 path
  shift
  case $point in
    / | /proc | /proc/* | /sys | /sys/* | /dev | /dev/* | /var/tmp) return 0 ;;
    /*/*) ;;
    *) return 0 ;;
  esac
  for path; do
    [[ $path == "$point" || $path == "$point"/* ]] && return 0
  done
  return 1
}

# hide_foreign_mounts [PATH...]: in a private mount namespace, detaches
# every mount but the system's own and those that lead to the PATHs named,
# the working directory and $TMPDIR (lazily: a stopped server's share goes
# without an answer from it). The host's mounts stay as they are; one the
# namespace holds no copy of can neither be met nor go away under the test.
hide_foreign_mounts() {
  local keep=("$PWD" "${TMPDIR:-/tmp}") path point points=() i
  for path; do
    [ -e "$path" ] && keep+=("$(readlink -f "$path")")
  done
  while read -r _ _ _ _ point _; do
    points+=("$(printf '%b' "$point")")
  done </proc/self/mountinfo
  # The last mounted first: a mount on top goes before the one beneath.
  for ((i = ${#points[@]} - 1; i >= 0; i--)); do
    _mount_kept "${points[$i]}" "${keep[@]}" || umount -l "${points[$i]}" 2>/dev/null
  done
  return 0
}

# private_tmp PATH...: gives this namespace an empty /tmp of its own (open
# to all and sticky, as /tmp is) where the program's shared places are made
# afresh, while the host's /tmp stays as it is. The host directory under
# /tmp that holds each PATH named (a clone or a build directory placed
# there) is bound back at its place, so that the test still finds its
# program and scripts; nothing else of the host's /tmp shows. Returns 1
# when the mounts cannot be had.
private_tmp() {
  local host_tmp path top bound=()
  exec {host_tmp}</tmp || return 1
  mount -t tmpfs -o mode=1777 tmpfs /tmp || return 1
  for path; do
    path=$(readlink -m "$path")
    case $path in /tmp/*) ;; *) continue ;; esac
    top=${path#/tmp/}
    top=${top%%/*}
    [[ " ${bound[*]} " == *" $top "* ]] && continue
    bound+=("$top")
    # The host's directory through the descriptor opened before the new
    # /tmp hid it; -c keeps mount from turning that path back into /tmp/...
    mkdir -p "/tmp/$top" && mount --bind -c "/proc/self/fd/$host_tmp/$top" "/tmp/$top" || return 1
  done
  exec {host_tmp}<&-
}
