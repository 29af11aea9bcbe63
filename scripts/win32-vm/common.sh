# shellcheck shell=bash
# shellcheck disable=SC2034 # the variables are for the scripts that source this
# Shared by the scripts that build and boot the virtual machine in which the
# 32-bit Windows tests run where this machine's kernel runs no 32-bit code.

. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

# Built once, kept outside any clone; every checkout of the project shares it.
VM_CACHE=${QUORBEL_VM_CACHE:-/var/cache/quorbel/win32-vm}
VM_SUITE=sid

# What the tests need inside: Debian sid's Wine runs 32-bit Windows programs
# with 64-bit code alone (the kernel's IA-32 emulation is never asked for);
# Xvfb and the fonts for the window tests, ctest to run them, Python to
# read the monitoring output's JSON with a real parser, a kernel and an
# initramfs that finds a virtio disk.
VM_PACKAGES=(wine wine64 xvfb xauth fontconfig fonts-wine fonts-ipafont-gothic cmake python3
  kmod iproute2 linux-image-amd64)

# vm_mirror: the machine's Debian mirror, unless the caller names another.
vm_mirror() {
  echo "${QUORBEL_VM_MIRROR:-$(debian_mirror)}"
}
