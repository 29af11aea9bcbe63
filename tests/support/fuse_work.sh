# shellcheck shell=bash
# The scaffolding of a test that runs copies of the program beside FUSE
# mounts, sourced after shell_test.sh once the test has entered its private
# mount namespace:
#   fuse_work_setup     skips where bindfs or /dev/fuse is missing; makes
#                       $work, a fresh temporary directory; on exit releases
#                       every FUSE mount (dead_fuse_mount.sh), runs the test's
#                       own fuse_work_cleanup when it defines one, then
#                       unmounts everything under $work and removes it
#   program_processes   how many processes run the copy in $work/app: runs
#                       and their measuring children
#   no_program_left     waits up to 5 s for none to be left and every drive
#                       lock in $work/runtime/quorbel to be let go (a process
#                       on its way out no longer shows its program but may
#                       still hold its files); 1 when that does not come
_fuse_work_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=dead_fuse_mount.sh
. "$_fuse_work_dir/dead_fuse_mount.sh"

work=

_fuse_work_cleanup() {
  dead_mount_release_all
  declare -F fuse_work_cleanup >/dev/null && fuse_work_cleanup
  cd / || return
  [ -n "$work" ] || return
  umount -R "$work" 2>/dev/null || umount -R -l "$work" 2>/dev/null
  rmdir "$work" 2>/dev/null
}

fuse_work_setup() {
  local why
  if ! why=$(dead_mount_available); then
    skip "$why"
  fi
  work=$(mktemp -d)
  trap _fuse_work_cleanup EXIT
  trap 'exit 1' INT TERM HUP
}

program_processes() {
  find /proc -mindepth 2 -maxdepth 2 -name exe -lname "$work/app/quorbel" 2>/dev/null | wc -l
}

no_program_left() {
  local _ lock free
  for _ in $(seq 50); do
    free=1
    for lock in "$work"/runtime/quorbel/*.lock; do
      [ -e "$lock" ] || continue
      flock -n "$lock" true || free=0
    done
    [ "$(program_processes)" -eq 0 ] && [ "$free" -eq 1 ] && return 0
    sleep 0.1
  done
  return 1
}
