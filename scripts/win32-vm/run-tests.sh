#!/usr/bin/env bash
# The win32_vm test: where this machine's kernel runs no 32-bit code, boots
# the test machine once and runs every Windows test of the 32-bit build in it:
#   run-tests.sh SOURCE_DIR BUILD_DIR RESULTS_DIR
# Each test's status and output land in RESULTS_DIR, where the host's own
# run of that test (scripts/wine/test.sh) picks them up. Skipped (77) where
# the machine runs 32-bit code itself or the test machine cannot be had;
# fails only when the machine did not finish its run. Whatever happens, no
# qemu outlives this script.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
. "$here/../wine/common.sh"

source_dir=$(realpath "$1") build_dir=$(realpath "$2") results=$3
# Booting takes under a minute and the tests a few more, even on a busy
# machine; past this something hangs.
limit=${QUORBEL_VM_TIMEOUT:-2400}

rm -rf "$results"
mkdir -p "$results"

skip() {
  echo "$*" >"$results/skipped"
  echo "SKIPPED: $*"
  exit $SKIP_CODE
}

if can_run_32bit; then
  rm -rf "$results"
  echo "SKIPPED: this machine runs 32-bit programs itself; the tests run under its own Wine"
  exit $SKIP_CODE
fi
if ! "$here/image.sh" --check; then
  if [ -f "$VM_CACHE/unavailable" ]; then skip "$(cat "$VM_CACHE/unavailable")"; fi
  if [ -f "$VM_CACHE/failed" ]; then
    cat "$VM_CACHE/failed"
    exit 1
  fi
  skip "the kernel runs no 32-bit code, and the test machine in $VM_CACHE is missing or out of date" \
    "(./scripts/test builds it, or scripts/win32-vm/image.sh)"
fi
command -v qemu-system-x86_64 >/dev/null || skip "qemu-system-x86_64 is not installed"

# What the tests need, at the paths the build recorded: the test scripts and
# the built programs, without the objects.
tar -C / -cf "$results/tree.tar" --exclude=CMakeFiles --exclude='*.obj' --exclude='*.a' \
  --exclude="${build_dir#/}/wine-state" --exclude="${build_dir#/}/vm-results" \
  "${source_dir#/}/scripts" "${source_dir#/}/tests" "${build_dir#/}" || exit 1
# QUORBEL_VM_TESTS, a ctest regular expression, runs only the tests it
# selects (and the set-up they need); the host's run of others then finds
# no result for them.
printf 'build_dir=%q\ntests=%q\n' "$build_dir" "${QUORBEL_VM_TESTS:-}" >"$results/job.env"
cp "$here/guest-job.sh" "$results/job.sh"

# The Wine prefixes the tests make are kept on a disk of their own beside the
# image (scripts/wine/prefix.sh): making one takes the emulated machine
# minutes, copying it seconds. It starts empty with each new image. One run
# at a time has it; a run beside it (qemu would not open the disk twice)
# makes its prefixes afresh.
prefixes=$VM_CACHE/wine-prefixes.img
prefix_disk=()
if { exec 8>>"$VM_CACHE/wine-prefixes.lock"; } 2>/dev/null && flock -n 8; then
  if [ ! -f "$prefixes" ] || ! cmp -s "$VM_CACHE/recipe" "$prefixes.recipe"; then
    rm -f "$prefixes" "$prefixes.recipe"
    # Sparse: only the prefixes kept take room.
    mke2fs -q -t ext4 -L quorbel-prefixes "$prefixes" 6G && cp "$VM_CACHE/recipe" "$prefixes.recipe"
  fi
  [ -f "$prefixes.recipe" ] && prefix_disk=(-drive "file=$prefixes,format=raw,if=virtio")
else
  echo "another run has the kept Wine prefixes: this one makes its own"
fi

# boot: one run of the machine; its status is qemu's, or 124 when it ran out
# of time. The disk image is never written (snapshot=on). -cpu max without
# SMAP: this qemu faults an iretq to user mode under SMAP, which Wine's
# 32-bit calls use. One thread for both processors: the kernel patches its
# own code while it boots, which races under qemu's parallel emulation.
# no_timer_check: on a busy host the emulated clock falls so far behind
# that the kernel's check of the timer interrupt fails and it panics.
# Each wrapper dies with its parent, so qemu ends with this script.
boot() {
  setpriv --pdeathsig KILL -- timeout -k 10 "$limit" \
    setpriv --pdeathsig KILL -- qemu-system-x86_64 \
    -accel tcg,thread=single -cpu max,smap=off -smp 2 -m 4096 \
    -display none -monitor none -serial "file:$results/console.log" -no-reboot -nic none \
    -kernel "$VM_CACHE/vmlinuz" -initrd "$VM_CACHE/initrd.img" \
    -append "root=/dev/vda rw console=ttyS0 init=/sbin/quorbel-init quiet panic=1 no_timer_check" \
    -drive "file=$VM_CACHE/disk.img,format=raw,if=virtio,snapshot=on" "${prefix_disk[@]}" \
    -virtfs "local,path=$results,mount_tag=job,security_model=none" </dev/null
}

echo "booting the 32-bit test machine from $VM_CACHE (up to $limit s)"
started=$(date +%s)
status=0
boot || status=$?
# A machine that never started its job failed while booting (its console
# tells why): once more.
if [ ! -f "$results/started" ] && [ "$status" -ne 124 ]; then
  echo "the test machine stopped before its job started; its console, last lines:"
  tail -n 15 "$results/console.log" 2>/dev/null || true
  echo "booting it once more"
  status=0
  boot || status=$?
fi
echo "the test machine ran for $(($(date +%s) - started)) s"
rm -f "$results/tree.tar"

if [ -f "$results/ctest.log" ]; then cat "$results/ctest.log"; fi
if [ ! -f "$results/finished" ]; then
  if [ "$status" -eq 124 ]; then echo "the test machine did not finish within $limit s"; fi
  echo "its console, last lines:"
  tail -n 40 "$results/console.log" 2>/dev/null || true
  exit 1
fi
