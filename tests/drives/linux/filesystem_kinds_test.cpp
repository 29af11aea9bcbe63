/*
 * These tests pin the rules that decide which Linux mounts are hidden, which drive type the others
 * get and which of them may hang when asked. Every mount and device is built in memory by two
 * small helpers and handed to the rule as a value, so no case depends on the machine's own mounts
 * or disks. Most tests walk a table or a list and print the failing entry's name. Near misses
 * stand beside the matches, because the rules compare path components and exact names where a
 * looser text match would also seem to work.
 */
#include "drives/linux/filesystem_kinds.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorbel::linux_drives {
namespace {

// The defaults describe a plain mount: root "/" means the top of the filesystem is what is
// mounted, so only tests about bind mounts or subvolumes need to pass the last two arguments.
// Fields not set here keep whatever MountEntry gives them.
MountEntry Mount(std::string fs_type, std::string mount_point, std::string root = "/",
                 std::string super_options = "rw") {
  MountEntry entry;
  entry.fs_type = std::move(fs_type);
  entry.mount_point = std::move(mount_point);
  entry.root = std::move(root);
  entry.super_options = std::move(super_options);
  return entry;
}

// The disk is copied rather than moved because the next line still needs it to build the name:
// "sda" gives disk "sda" and name "sda1". The "1" is added blindly, so "nvme0n1" gives "nvme0n11",
// which is not how the kernel names that partition; cases here are chosen by disk name and flags.
BlockDevice Device(std::string disk, bool removable = false, bool usb = false) {
  BlockDevice device;
  device.disk = disk;
  device.name = disk + "1";
  device.removable = removable;
  device.usb = usb;
  return device;
}

TEST(IsAtOrUnder, ComparesWholePathComponents) {
  EXPECT_TRUE(IsAtOrUnder("/run", "/run"));
  EXPECT_TRUE(IsAtOrUnder("/run/user/1000", "/run"));
  // A slash at the end of the directory must not change the answer.
  EXPECT_TRUE(IsAtOrUnder("/run/user", "/run/"));
  // A bare prefix test would accept this one: "/running" starts with "/run", but the next
  // character is "n" and not a slash.
  EXPECT_FALSE(IsAtOrUnder("/running", "/run"));
  EXPECT_FALSE(IsAtOrUnder("/mnt/run", "/run"));
  // The root needs care: adding a slash to "/" before comparing would give "//", which no ordinary
  // path starts with.
  EXPECT_TRUE(IsAtOrUnder("/anything", "/"));
}

TEST(IsSystemMount, HidesPseudoFilesystems) {
  // The mount point lies outside the system directories on purpose, so the type alone has to hide
  // each of these.
  for (const char* type :
       {"proc",     "sysfs",      "cgroup",         "cgroup2",    "devpts",      "devtmpfs",
        "mqueue",   "debugfs",    "tracefs",        "securityfs", "pstore",      "bpf",
        "configfs", "fusectl",    "hugetlbfs",      "autofs",     "binfmt_misc", "nsfs",
        "efivarfs", "rpc_pipefs", "fuse.gvfsd-fuse"}) {
    EXPECT_TRUE(IsSystemMount(Mount(type, "/mnt/x"))) << type;
  }
}

TEST(IsSystemMount, HidesTmpfsOnlyUnderTheSystemDirectories) {
  for (const char* point :
       {"/dev", "/dev/shm", "/run", "/run/user/1000", "/sys/fs/cgroup", "/proc/kcore"}) {
    EXPECT_TRUE(IsSystemMount(Mount("tmpfs", point))) << point;
    EXPECT_TRUE(IsSystemMount(Mount("ramfs", point))) << point;
  }
  // "/runner" and "/devel" begin with the text of "/run" and "/dev" but are not under them. A
  // tmpfs at "/" stays visible too.
  for (const char* point : {"/tmp", "/mnt/scratch", "/", "/runner", "/devel"}) {
    EXPECT_FALSE(IsSystemMount(Mount("tmpfs", point))) << point;
  }
}

// Both halves must hold, a squashfs type and a place under /snap; the two false cases each drop
// one half.
TEST(IsSystemMount, HidesSnapImagesOnly) {
  EXPECT_TRUE(IsSystemMount(Mount("squashfs", "/snap/core22/1380")));
  EXPECT_TRUE(IsSystemMount(Mount("fuse.squashfuse", "/snap/core22/1380")));
  EXPECT_FALSE(IsSystemMount(Mount("squashfs", "/mnt/image")));
  EXPECT_FALSE(IsSystemMount(Mount("ext4", "/snap")));
}

struct RuntimeCase {
  const char* fs_type;
  const char* mount_point;
  bool runtime;
};

// Either of two conditions is enough: a mount point at or under a state directory, whatever the
// type, or an overlay type anywhere but "/". The aufs row shows that the second condition does not
// extend to every union filesystem.
TEST(IsContainerRuntimeMount, InsideStateDirectoriesAndOverlaysOffRoot) {
  const RuntimeCase cases[] = {
      // What runtimes mount for their containers.
      {"overlay", "/var/lib/docker/overlay2/4fbec69b/merged", true},
      {"tmpfs", "/var/lib/docker/containers/0386036/mounts/shm", true},
      {"nfs4", "/var/lib/docker/volumes/media/_data", true},
      {"overlay", "/var/lib/docker/rootfs/overlayfs/4fbec69b", true},
      {"overlay", "/var/lib/containers/storage/overlay/77ea7eee/merged", true},
      {"fuse.fuse-overlayfs", "/var/lib/containers/storage/overlay/77ea7eee/merged", true},
      {"ext4", "/var/lib/containerd/io.containerd.snapshotter.v1.devmapper/mnt/1", true},
      {"overlay", "/run/containerd/io.containerd.runtime.v2.task/k8s.io/fdc35c34/rootfs", true},
      {"xfs", "/run/containerd/io.containerd.runtime.v2.task/k8s.io/fdc35c34/rootfs", true},
      {"tmpfs", "/var/lib/kubelet/pods/41fd1cf2/volumes/kubernetes.io~projected/kube-api-access-9",
       true},
      {"tmpfs", "/var/lib/kubelet/pods/41fd1cf2/volumes/kubernetes.io~secret/tls-certs", true},
      {"ext4", "/var/lib/kubelet/plugins/kubernetes.io/csi/ebs.csi.aws.com/0717/globalmount", true},
      {"ext4", "/var/lib/rancher/k3s/agent/containerd/io.containerd.snapshotter.v1.x/1", true},
      {"overlay", "/run/k3s/containerd/io.containerd.runtime.v2.task/k8s.io/5e86/rootfs", true},
      {"nsfs", "/run/netns/cni-554707b4", true},
      {"nsfs", "/run/docker/netns/ea2f37f0b7ef", true},
      {"ext4", "/var/lib/lxc/web/rootfs", true},
      {"btrfs", "/var/lib/lxd/storage-pools/default", true},
      {"zfs", "/var/snap/lxd/common/lxd/storage-pools/default/containers/web", true},
      {"tmpfs", "/var/snap/lxd/common/ns", true},
      {"btrfs", "/var/lib/incus/storage-pools/default", true},
      {"tmpfs", "/var/snap/microk8s/common/var/lib/kubelet/pods/1/volumes/x", true},
      // Overlays anywhere but at the root.
      {"overlay", "/mnt/ov", true},
      {"overlayfs", "/srv/merged", true},
      // A state directory itself, even when a disk of its own.
      {"xfs", "/var/lib/docker", true},
      {"ext4", "/var/lib/containers", true},
      {"ext4", "/var/lib/kubelet", true},
      {"zfs", "/var/lib/lxc", true},
      // A container's own root.
      {"overlay", "/", false},
      {"fuse.fuse-overlayfs", "/", false},
      // Near misses: the same words, but not the state directories.
      {"ext4", "/var/lib/dockerdata", false},
      {"ext4", "/var/lib/kubelet-logs", false},
      {"ext4", "/srv/docker/volumes", false},
      {"ext4", "/home/u/var/lib/docker/x", false},
      {"tmpfs", "/var/lib/lxcfs", false},
      {"ext4", "/", false},
      {"aufs", "/mnt/union", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsContainerRuntimeMount(Mount(c.fs_type, c.mount_point)), c.runtime)
        << c.fs_type << " at " << c.mount_point;
  }
}

// The root field is the path inside the filesystem that was mounted, so anything but "/" normally
// means a bind mount of a part, such as the single hosts file below.
TEST(IsWholeFilesystemMount, RootFieldDecides) {
  EXPECT_TRUE(IsWholeFilesystemMount(Mount("ext4", "/data")));
  EXPECT_FALSE(
      IsWholeFilesystemMount(Mount("ext4", "/etc/hosts", "/var/lib/docker/containers/1/hosts")));
  EXPECT_FALSE(IsWholeFilesystemMount(Mount("tmpfs", "/proc/kcore", "/null")));
}

TEST(IsWholeFilesystemMount, ABtrfsSubvolumeIsWhole) {
  // The root "/@home" equals the subvol= option, so the whole subvolume is mounted. In the next
  // case root "/@/var/www" goes deeper than subvol=/@, which makes it a bind mount of a directory.
  EXPECT_TRUE(IsWholeFilesystemMount(
      Mount("btrfs", "/home", "/@home", "rw,ssd,subvolid=257,subvol=/@home")));
  EXPECT_FALSE(IsWholeFilesystemMount(
      Mount("btrfs", "/srv/www", "/@/var/www", "rw,ssd,subvolid=256,subvol=/@")));
  // Without a subvol= option there is nothing to compare the root with, and subvolid= alone does
  // not make the mount whole.
  EXPECT_FALSE(IsWholeFilesystemMount(Mount("btrfs", "/x", "/@x", "rw,subvolid=300")));
  // subvol= means nothing to other filesystems.
  EXPECT_FALSE(IsWholeFilesystemMount(Mount("ext4", "/x", "/@x", "rw,subvol=/@x")));
}

// An empty device means no block device was found for the mount. The label is printed on failure
// because several rows share a filesystem type.
struct TypeCase {
  const char* what;
  const char* fs_type;
  std::optional<BlockDevice> device;
  DriveTypeCode expected;
};

TEST(TypeOfMount, FollowsTheTypeRules) {
  // Rows that satisfy two rules fix the precedence: udf on a removable USB disk is still a CD-ROM,
  // and so is ext2 on sr0 despite its removable flag. With no flags set, mmcblk0 and fd0 count as
  // removable by name. An unknown type is fixed on sda but unknown without a device.
  const TypeCase cases[] = {
      {"nfs", "nfs", std::nullopt, kDriveRemote},
      {"nfs4", "nfs4", std::nullopt, kDriveRemote},
      {"cifs", "cifs", std::nullopt, kDriveRemote},
      {"smb3", "smb3", std::nullopt, kDriveRemote},
      {"9p", "9p", std::nullopt, kDriveRemote},
      {"ceph", "ceph", std::nullopt, kDriveRemote},
      {"sshfs", "fuse.sshfs", std::nullopt, kDriveRemote},
      {"rclone", "fuse.rclone", std::nullopt, kDriveRemote},
      {"davfs", "davfs", std::nullopt, kDriveRemote},
      {"tmpfs", "tmpfs", std::nullopt, kDriveRamDisk},
      {"ramfs", "ramfs", std::nullopt, kDriveRamDisk},
      {"ext4 on zram", "ext4", Device("zram0"), kDriveRamDisk},
      {"iso9660 on a loop device", "iso9660", Device("loop0"), kDriveCdrom},
      {"udf on a USB disk", "udf", Device("sdb", true, true), kDriveCdrom},
      {"anything on sr0", "ext2", Device("sr0", true), kDriveCdrom},
      {"removable flag", "vfat", Device("sdb", true), kDriveRemovable},
      {"USB, removable flag 0", "ext4", Device("sdb", false, true), kDriveRemovable},
      {"SD card", "vfat", Device("mmcblk0"), kDriveRemovable},
      {"floppy", "vfat", Device("fd0"), kDriveRemovable},
      {"fixed NVMe", "ext4", Device("nvme0n1"), kDriveFixed},
      {"fixed SATA", "xfs", Device("sda"), kDriveFixed},
      {"device mapper", "ext4", Device("dm-0"), kDriveFixed},
      {"unknown type on a block device", "mysteryfs", Device("sda"), kDriveFixed},
      {"fuseblk on USB", "fuseblk", Device("sdc", false, true), kDriveRemovable},
      {"overlay", "overlay", std::nullopt, kDriveFixed},
      {"zfs", "zfs", std::nullopt, kDriveFixed},
      {"btrfs on an anonymous device", "btrfs", std::nullopt, kDriveFixed},
      {"ext4 whose device is not in sysfs", "ext4", std::nullopt, kDriveFixed},
      {"unknown FUSE", "fuse.weirdfs", std::nullopt, kDriveUnknown},
      {"plain fuse", "fuse", std::nullopt, kDriveUnknown},
      {"unknown type", "mysteryfs", std::nullopt, kDriveUnknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TypeOfMount(Mount(c.fs_type, "/mnt/x"), c.device), c.expected) << c.what;
  }
}

// Only the kernel's own filesystems on fixed disks and in memory are asked on
// the spot; everything that waits for a server, a daemon or a medium may hang.
TEST(MountMayHang, OnlyInKernelFixedAndRamFilesystemsAnswerAtOnce) {
  struct HangCase {
    const char* fs_type;
    std::optional<BlockDevice> device;
    bool may_hang;
  };
  const HangCase cases[] = {
      {"ext4", Device("nvme0n1"), false},
      {"xfs", Device("sda"), false},
      {"btrfs", std::nullopt, false},
      {"overlay", std::nullopt, false},
      {"tmpfs", std::nullopt, false},
      {"ext4", Device("zram0"), false},
      {"nfs4", std::nullopt, true},
      {"cifs", std::nullopt, true},
      {"fuse.sshfs", std::nullopt, true},
      {"fuse.bindfs", std::nullopt, true},
      {"fuse", std::nullopt, true},
      {"fuseblk", Device("sda"), true},  // ntfs-3g on an internal disk: a daemon answers
      {"fuse.mergerfs", std::nullopt, true},
      {"vfat", Device("sdb", true, true), true},
      {"iso9660", Device("sr0", true), true},
      {"mysteryfs", std::nullopt, true},
  };
  for (const auto& c : cases) {
    const MountEntry mount = Mount(c.fs_type, "/mnt/x");
    // The type comes from TypeOfMount, so these rows test the two functions together. Filesystem
    // and type both matter: vfat on a USB disk may hang because the drive is removable, while
    // fuseblk on sda may hang although the drive is fixed.
    EXPECT_EQ(MountMayHang(mount, TypeOfMount(mount, c.device)), c.may_hang) << c.fs_type;
  }
}

TEST(UnmountedDisks, RemovableOrOpticalOnly) {
  // The name alone is enough here, since the removable flag is left false; the USB case below
  // likewise passes with that flag unset.
  EXPECT_TRUE(IsRemovableOrOptical(Device("sr0")));
  EXPECT_TRUE(IsRemovableOrOptical(Device("sdc", true)));
  EXPECT_TRUE(IsRemovableOrOptical(Device("sdd", false, true)));
  EXPECT_TRUE(IsRemovableOrOptical(Device("mmcblk0")));
  EXPECT_FALSE(IsRemovableOrOptical(Device("sda")));
  EXPECT_FALSE(IsRemovableOrOptical(Device("nvme0n1")));
  // With no mount there is no filesystem type to go by, so the disk alone decides, and the optical
  // name wins over the removable flag.
  EXPECT_EQ(TypeOfUnmountedDisk(Device("sr0", true)), kDriveCdrom);
  EXPECT_EQ(TypeOfUnmountedDisk(Device("sdc", true)), kDriveRemovable);
}

TEST(IsNeverADriveName, SkipsVirtualDevicesAndEmmcAreas) {
  for (const char* name :
       {"loop0", "ram0", "zram0", "dm-0", "mmcblk0boot0", "mmcblk0boot1", "mmcblk0rpmb"}) {
    EXPECT_TRUE(IsNeverADriveName(name)) << name;
  }
  // "mmcblk0" is the card itself, while "mmcblk0boot0" and "mmcblk0rpmb" above are areas of it;
  // matching on the shared prefix would hide the card as well.
  for (const char* name : {"sda", "sr0", "mmcblk0", "nvme0n1", "fd0"}) {
    EXPECT_FALSE(IsNeverADriveName(name)) << name;
  }
}

}  // namespace
}  // namespace quorbel::linux_drives
