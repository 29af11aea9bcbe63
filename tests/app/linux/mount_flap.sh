#!/usr/bin/env bash
# A mount that comes and goes while the unattended run measures: a 77 MB
# tmpfs mounted and unmounted in a tight loop on a directory of an 11 MB
# tmpfs. Whenever the program lists the flapping mount, its line must carry
# that mount's figures or "Disk Read Error": never the 11 MB filesystem's,
# which answer at the same path once the mount has gone. Neither the
# unattended run nor the monitoring check (--json, every other run) ever
# calls the vanished mount unreadable: it is gone, which raises no alert, and
# no run's status is CRITICAL. Needs root for the mounts; exits 77 (skipped)
# where it cannot have them.
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=${1:?usage: mount_flap.sh PROGRAM}
program=$(readlink -f "$program")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../../support/private_mounts.sh
. "$here/../../support/private_mounts.sh"
in_private_mount_namespace "$0" "$program"

# shellcheck source=../../support/tmpfs_work.sh
. "$here/../../support/tmpfs_work.sh"
flapper=
tmpfs_work_cleanup() {
  [ -n "$flapper" ] && kill "$flapper" 2>/dev/null && wait "$flapper" 2>/dev/null
}
tmpfs_work "$program" 1 8
mkdir -p "$work/app" "$work/parent" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
mount -t tmpfs -o size=11m tmpfs "$work/parent"
mkdir "$work/parent/flap"
cp "$program" "$work/app/quorbel"
log="$work/app/QUORBEL.LOG"

# The figures the program prints for a filesystem of this many bytes, empty.
figures_of_empty() {
  local total=$(($1 / 1000))
  printf '%9dk %9dk(%3d%%) %9dk(%3d%%)' "$total" 0 0 "$total" 100
}
parent_figures=$(figures_of_empty $((11 * 1048576)))
flap_figures=$(figures_of_empty $((77 * 1048576)))

(
  trap - EXIT
  while :; do
    mount -t tmpfs -o size=77m tmpfs "$work/parent/flap" 2>/dev/null
    umount "$work/parent/flap" 2>/dev/null
  done
) &
flapper=$!

listed=0
runs=200
checked=0
for run in $(seq "$runs"); do
  rm -f "$log"
  what=x
  [ $((run % 2)) -eq 0 ] && what=--json
  (cd / && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_CONFIG_HOME= \
    XDG_RUNTIME_DIR="$work/runtime" "$work/app/quorbel" "$what") >"$work/out" 2>&1
  status=$?
  [ "$status" -ne 2 ] || fail "a run ($what) was CRITICAL: $(cat "$work/out")"
  if [ "$what" = --json ]; then
    if grep -q '"state": "error"' "$work/out"; then
      fail "a filesystem in error: $(cat "$work/out")"
    fi
    checked=$((checked + 1))
    continue
  fi
  [ -f "$log" ] || {
    fail "a run wrote no log"
    continue
  }
  # The parent's figures belong to the parent's letter alone.
  with_parent=$(grep -cF -- "$parent_figures" "$log")
  [ "$with_parent" -eq 1 ] || fail "$with_parent lines with the 11 MB filesystem's figures: $(cat "$log")"
  grep -qF -- "$flap_figures" "$log" && listed=$((listed + 1))
done
kill "$flapper" 2>/dev/null
wait "$flapper" 2>/dev/null
flapper=

if [ "$failures" -ne 0 ]; then
  echo "$failures of $runs runs went wrong"
  exit 1
fi
echo "mount flap: $runs runs ($checked checks), the flapping mount listed in $listed logs, never through the filesystem beneath"
