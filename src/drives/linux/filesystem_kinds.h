// What a mount is, judged from its mountinfo line and its block device's
// sysfs facts alone: whether a user would call it a drive, and its type code.
// Nothing here looks into a mounted filesystem.
#pragma once

#include <optional>
#include <string_view>

#include "drives/drive_source.h"
#include "drives/linux/mountinfo.h"
#include "drives/linux/sysfs_block.h"

namespace quorbel::linux_drives {

enum class FsFamily {
  kPseudo,   // kernel and virtual filesystems: proc, sysfs, cgroup, ...
  kNetwork,  // nfs, cifs, 9p, sshfs, ...
  kRam,      // tmpfs, ramfs
  kOptical,  // iso9660, udf
  kLocal,    // known disk filesystems: ext4, xfs, btrfs, zfs, overlay, ...
  kUnknown,  // anything else, unknown FUSE types included
};

FsFamily FamilyOf(std::string_view fs_type);

// path is dir itself or lies below it ("/run/user/1000" is under "/run",
// "/running" is not).
bool IsAtOrUnder(std::string_view path, std::string_view dir);

// Mounts that never get a letter whatever else is mounted: pseudo and kernel
// filesystems, tmpfs and ramfs at or below /dev, /run, /sys or /proc, and the
// read-only squashfs images of snaps under /snap.
bool IsSystemMount(const MountEntry& mount);

// Mounts that a container runtime made for its containers: anything mounted
// inside the state directories of Docker, Podman, containerd, Kubernetes, LXC
// or LXD, and every overlay filesystem not mounted at "/". A filesystem
// mounted on a state directory itself ("/var/lib/docker" on a disk of its
// own) is not one of them, nor is a container's own overlay root.
bool IsContainerRuntimeMount(const MountEntry& mount);

// Does this mount show a whole filesystem rather than a bind of a part of one?
// The mountinfo root field is "/" for a whole filesystem; anything else is a
// bind mount of a subdirectory (Docker's /etc/hosts, /etc/resolv.conf and
// volume mounts from the host disk, `mount --bind /srv/x /y`). The one
// exception is a btrfs subvolume mounted with subvol=: its root field is the
// subvolume's path, which the subvol= option repeats, and it is a whole
// subvolume that a user mounted as such.
bool IsWholeFilesystemMount(const MountEntry& mount);

// The type code of a mounted filesystem:
// network 4; tmpfs, ramfs or on zram 6; iso9660, udf or on an optical sr*
// device 5; on a removable, USB, MMC/SD or floppy device 2; on any other
// block device 3; a known local filesystem with no block device found in
// sysfs (overlay, zfs, btrfs on an anonymous device, ...) 3; anything else 0.
DriveTypeCode TypeOfMount(const MountEntry& mount, const std::optional<BlockDevice>& device);

// Can a statfs on this mount block for long? Everything but the kernel's own
// filesystems on fixed disks and in memory: network filesystems wait for
// their server, FUSE filesystems (fuseblk and fuse.* included) for their
// daemon, removable and optical drives for their medium, and of an unknown
// kind nothing is known. type is the mount's type code (TypeOfMount).
bool MountMayHang(const MountEntry& mount, DriveTypeCode type);

// Would this disk be a drive of its own when nothing on it is mounted?
// Removable (by its flag, USB, MMC/SD, floppy) or optical.
bool IsRemovableOrOptical(const BlockDevice& disk);
// The type code of such a disk: 5 for an optical drive, else 2.
DriveTypeCode TypeOfUnmountedDisk(const BlockDevice& disk);

// Block devices that are never a drive of their own when not mounted: loop,
// ram, zram, device-mapper, and the boot and RPMB areas of an eMMC.
bool IsNeverADriveName(std::string_view name);

}  // namespace quorbel::linux_drives
