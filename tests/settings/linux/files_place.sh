#!/usr/bin/env bash
# Where the unattended run writes QUORBEL.LOG and QUORBEL.INI: beside the
# program when the user who runs it may create files in the program's own
# directory, else in that user's configuration folder. One table of program
# directories (read-only mounts and modes, ACLs, a FUSE server that refuses
# what the kernel allowed, programs reached through links), each as root and
# as an unprivileged user where that tells them apart. Needs root for the
# mounts and the user switch; exits 77 (skipped) where it cannot have them.
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=${1:?usage: files_place.sh PROGRAM}
program=$(readlink -f "$program")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../../support/private_mounts.sh
. "$here/../../support/private_mounts.sh"
in_private_mount_namespace "$0" "$program"
need_programs setpriv setfacl strace
# shellcheck source=../../support/dead_fuse_mount.sh
. "$here/../../support/dead_fuse_mount.sh"
if ! why=$(dead_mount_available); then
  skip "$why"
fi

work=$(mktemp -d)
cleanup() {
  dead_mount_release_all
  umount -R "$work" 2>/dev/null || umount -R -l "$work" 2>/dev/null
  rmdir "$work" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# One copy of the program for each case, which a sanitizer build makes large.
program_mb=$(($(stat -c %s "$program") / 1048576 + 1))
mount -t tmpfs -o size=$((12 * program_mb + 16))m tmpfs "$work" || skip "cannot mount tmpfs"
setfacl -m u:65534:rx "$work" 2>/dev/null || skip "this tmpfs takes no ACLs"
setfacl -b "$work"

nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)

# prepare CASE DIR: makes DIR the program's directory for the case, the
# program in it, and sets start to the path to start the program by. Run in
# this shell, not a subshell, so that the cleanup knows the FUSE server.
prepare() {
  local name=$1 dir=$2
  mkdir -p "$dir"
  case $name in
    read-only-mount)
      mount -t tmpfs -o size=$((program_mb + 1))m tmpfs "$dir"
      cp "$program" "$dir/quorbel"
      mount -o remount,ro "$dir"
      ;;
    read-only-mode-*)
      cp "$program" "$dir/quorbel"
      chmod 0555 "$dir"
      ;;
    open-to-all)
      cp "$program" "$dir/quorbel"
      chmod 0777 "$dir"
      ;;
    acl-grants)
      # The mode says no to others; an ACL entry lets the user in.
      cp "$program" "$dir/quorbel"
      chmod 0755 "$dir"
      setfacl -m u:65534:rwx "$dir"
      ;;
    acl-refuses)
      # The mode says yes to all; an ACL entry keeps the user out.
      cp "$program" "$dir/quorbel"
      chmod 0777 "$dir"
      setfacl -m u:65534:rx "$dir"
      ;;
    fuse-refuses)
      # The FUSE server shows a directory anyone may write; the read-only
      # mount beneath refuses every file created through it. The kernel,
      # asked, says yes: only creating a file tells.
      mkdir -p "$dir.source"
      cp "$program" "$dir.source/quorbel"
      mount --bind "$dir.source" "$dir.source"
      mount -o remount,bind,ro "$dir.source"
      fuse_mount_start "$dir.source" "$dir" --perms=a+rwx || return 1
      ;;
    link-into-read-only)
      # Started through a link in an open directory: the program's own
      # directory is where the link leads.
      cp "$program" "$dir/quorbel"
      chmod 0555 "$dir"
      mkdir -p "$dir.links"
      chmod 0777 "$dir.links"
      ln -s "$dir/quorbel" "$dir.links/quorbel"
      start=$dir.links/quorbel
      return 0
      ;;
    link-from-read-only)
      cp "$program" "$dir/quorbel"
      chmod 0777 "$dir"
      mkdir -p "$dir.links"
      ln -s "$dir/quorbel" "$dir.links/quorbel"
      chmod 0555 "$dir.links"
      start=$dir.links/quorbel
      return 0
      ;;
    *) return 1 ;;
  esac
  start=$dir/quorbel
}

# case | user (root, nobody) | where the files must go (program, config)
while IFS='|' read -r name user expected; do
  case_dir=$work/$name-$user
  dir=$case_dir/app
  home=$case_dir/home
  mkdir -p "$home"
  as=()
  if [ "$user" = nobody ]; then
    as=("${nobody[@]}")
    chown 65534:65534 "$home"
  fi
  if ! prepare "$name" "$dir"; then
    fail "$name: could not prepare the program's directory"
    continue
  fi
  (cd / && strace -f -qq -e trace=open,openat,creat -o "$case_dir/calls" \
    env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_CONFIG_HOME= "${as[@]}" "$start" x) \
    >"$case_dir/out" 2>&1
  status=$?
  [ "$status" -eq 0 ] || fail "$name as $user: run ended $status: $(cat "$case_dir/out")"
  config=$home/.config/quorbel
  if [ "$expected" = program ]; then
    want=$dir
    other=$config
  else
    want=$config
    other=$dir
  fi
  for file in QUORBEL.LOG QUORBEL.INI; do
    [ -s "$want/$file" ] || fail "$name as $user: no $file in $want"
    [ -e "$other/$file" ] && fail "$name as $user: a $file in $other as well"
  done
  leftovers=$(find "$dir" -mindepth 1 ! -name quorbel ! -name 'QUORBEL.*')
  [ -z "$leftovers" ] || fail "$name as $user: left beside the program: $leftovers"
  # Asking the kernel is enough where it decides: no file is created to
  # find out. Only a FUSE server's word needs the file.
  if [ "$name" != fuse-refuses ] && grep -q 'quorbel-probe' "$case_dir/calls"; then
    fail "$name as $user: a file was created to find out: $(grep quorbel-probe "$case_dir/calls")"
  fi
done <<'CASES'
read-only-mount|root|config
read-only-mode-root|root|program
read-only-mode-user|nobody|config
open-to-all|nobody|program
acl-grants|nobody|program
acl-refuses|nobody|config
fuse-refuses|root|config
link-into-read-only|nobody|config
link-from-read-only|nobody|program
CASES

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "files' place: all checks passed"
