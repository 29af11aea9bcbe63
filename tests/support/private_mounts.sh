# Sourced by the tests that mount volumes of their own. They run in a
# private mount namespace, so that nothing they mount ever reaches the
# host's mount table, and whatever they leave mounted goes with them.

# in_private_mount_namespace SCRIPT [ARGUMENTS...]: runs the script again in
# a new private mount namespace, unless this already is one; exits 77
# (skipped) where that cannot be had.
in_private_mount_namespace() {
  [ -n "${QUORBEL_IN_NAMESPACE:-}" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: needs root to mount test volumes"
    exit 77
  fi
  if ! unshare -m --propagation private true 2>/dev/null; then
    echo "SKIP: cannot make a private mount namespace here"
    exit 77
  fi
  exec env QUORBEL_IN_NAMESPACE=1 unshare -m --propagation private "$@"
}
