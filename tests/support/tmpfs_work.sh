# shellcheck shell=bash
# The work area of a test that runs copies of the program in its private
# mount namespace, sourced once the test has entered it:
#   tmpfs_work PROGRAM COPIES EXTRA_MB
#       makes $work, a fresh temporary directory holding a tmpfs of its own
#       with room for COPIES copies of PROGRAM (a sanitizer build makes it
#       large) and EXTRA_MB more, and sets $program_mb; skips where the
#       tmpfs cannot be mounted. On exit it runs the test's own
#       tmpfs_work_cleanup when it defines one (its processes and servers
#       first), then unmounts everything under $work and removes it; INT,
#       TERM and HUP end the test through the same.
work=

_tmpfs_work_cleanup() {
  declare -F tmpfs_work_cleanup >/dev/null && tmpfs_work_cleanup
  cd / || return
  [ -n "$work" ] || return
  umount -R "$work" 2>/dev/null || umount -R -l "$work" 2>/dev/null
  rmdir "$work" 2>/dev/null
}

tmpfs_work() {
  local program=$1 copies=$2 extra_mb=$3
  program_mb=$(($(stat -c %s "$program") / 1048576 + 1))
  work=$(mktemp -d)
  trap _tmpfs_work_cleanup EXIT
  trap 'exit 1' INT TERM HUP
  mount -t tmpfs -o size=$((copies * program_mb + extra_mb))m tmpfs "$work" ||
    skip "cannot mount tmpfs"
}
