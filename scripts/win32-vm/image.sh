#!/usr/bin/env bash
# Builds the disk image, kernel and initramfs of the machine that runs the
# 32-bit Windows tests, with Debian's own tools:
#   image.sh            builds it unless the cache already holds this recipe
#   image.sh --check    exits 0 when the cache holds this recipe, else 1
# A Debian sid root made by debootstrap becomes an ext4 image; the kernel
# and initramfs are kept beside it for qemu to boot directly. The recipe
# (this script, the machine's first process, the packages, the mirror) is
# recorded with the image; a change to any of them builds it afresh.
# Needs root. When the mirror cannot be reached, writes the reason to the
# cache's "unavailable" file and exits 3; other failures leave a "failed"
# file and exit non-zero.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"

# image.sh --root DIR MIRROR: the sid root in DIR, in a mount namespace of
# its own.
if [ "${1:-}" == --root ]; then
  root=$2 mirror=$3
  debootstrap --variant=minbase "$VM_SUITE" "$root" "$mirror"

  # The mirror's Release file may look expired against this machine's clock.
  echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/90quorbel"
  # Documentation is never read in there.
  printf '%s\n' 'path-exclude=/usr/share/doc/*' 'path-exclude=/usr/share/man/*' \
    'path-exclude=/usr/share/info/*' >"$root/etc/dpkg/dpkg.cfg.d/90quorbel"
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod +x "$root/usr/sbin/policy-rc.d"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  echo quorbel-vm >"$root/etc/hostname"

  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mount -t sysfs sysfs "$root/sys"
  in_root() { chroot "$root" env DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"; }
  in_root apt-get update -q
  # The initramfs must find the virtio disk and the share by itself.
  in_root apt-get install -y -q --no-install-recommends initramfs-tools
  printf '%s\n' virtio_pci virtio_blk ext4 9p 9pnet_virtio >>"$root/etc/initramfs-tools/modules"
  in_root apt-get install -y -q --no-install-recommends "${VM_PACKAGES[@]}"
  in_root apt-get clean
  rm -rf "$root"/var/lib/apt/lists/*
  exit 0
fi

mirror=$(vm_mirror)
recipe=$(
  echo "suite $VM_SUITE"
  echo "mirror $mirror"
  echo "packages ${VM_PACKAGES[*]}"
  sha256sum "$here/image.sh" "$here/guest-init.sh" | awk '{ print $1 }'
)

is_current() {
  [ -f "$VM_CACHE/recipe" ] && [ "$(cat "$VM_CACHE/recipe")" == "$recipe" ] &&
    [ -f "$VM_CACHE/disk.img" ] && [ -f "$VM_CACHE/vmlinuz" ] && [ -f "$VM_CACHE/initrd.img" ]
}

if [ "${1:-}" == --check ]; then
  is_current
  exit
fi
[ "$(id -u)" -eq 0 ] || { echo "building the test machine's image needs root" >&2; exit 1; }

mkdir -p "$VM_CACHE"
# Two test runs at once build it once.
exec 9>"$VM_CACHE/lock"
flock 9
if is_current; then
  echo "the test machine's image is current in $VM_CACHE"
  exit 0
fi

if ! wget -q -T 20 -t 2 -O /dev/null "$mirror/dists/$VM_SUITE/Release"; then
  echo "the Debian mirror $mirror could not be reached, so the test machine could not be built" |
    tee "$VM_CACHE/unavailable" >&2
  exit 3
fi

# From here on the old image no longer matches any record.
rm -f "$VM_CACHE/recipe" "$VM_CACHE/unavailable" "$VM_CACHE/failed"
work=$(mktemp -d "$VM_CACHE/build.XXXXXX")
finish() {
  local status=$?
  rm -rf "$work"
  [ "$status" -eq 0 ] ||
    echo "building the test machine failed (exit $status); its log says why" >"$VM_CACHE/failed"
}
trap finish EXIT
root=$work/root
started=$(date +%s)

# Every mount lives in a namespace of this build's own and vanishes with it,
# whatever happens.
unshare -m --propagation private "$0" --root "$root" "$mirror" </dev/null

install -m 755 "$here/guest-init.sh" "$root/sbin/quorbel-init"
# qemu boots these directly; Debian keeps the kernel readable by root alone.
# shellcheck disable=SC2012 # kernel file names are plain, and sort -V orders them
install -m 644 "$(ls "$root"/boot/vmlinuz-* | sort -V | tail -n 1)" "$work/vmlinuz"
# shellcheck disable=SC2012 # as above
install -m 644 "$(ls "$root"/boot/initrd.img-* | sort -V | tail -n 1)" "$work/initrd.img"
# shellcheck disable=SC2016 # dpkg-query's own placeholders
chroot "$root" dpkg-query -W -f '${Package} ${Version}\n' >"$work/packages"
# A sparse file: only what the root holds takes room on the disk.
mke2fs -q -t ext4 -L quorbel-vm -d "$root" "$work/disk.img" 6G
chmod 644 "$work/disk.img"

mv "$work/disk.img" "$work/vmlinuz" "$work/initrd.img" "$work/packages" "$VM_CACHE/"
echo "$recipe" >"$VM_CACHE/recipe"
echo "the test machine's image is built in $VM_CACHE ($(($(date +%s) - started)) s)"
