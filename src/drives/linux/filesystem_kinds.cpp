#include "drives/linux/filesystem_kinds.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace quorbel::linux_drives {
namespace {

// Kernel and virtual filesystems: nobody calls them a drive. The FUSE ones
// are the desktop's and containers' virtual trees (GVfs, the document
// portal, LXCFS).
constexpr std::string_view kPseudoTypes[] = {
    "proc",       "sysfs",      "cgroup",    "cgroup2",    "devpts",          "devtmpfs",
    "mqueue",     "debugfs",    "tracefs",   "securityfs", "pstore",          "bpf",
    "configfs",   "fusectl",    "hugetlbfs", "autofs",     "binfmt_misc",     "nsfs",
    "efivarfs",   "rpc_pipefs", "selinuxfs", "smackfs",    "apparmorfs",      "nfsd",
    "xenfs",      "devfs",      "usbfs",     "cpuset",     "fuse.gvfsd-fuse", "fuse.portal",
    "fuse.lxcfs",
};

// Where container runtimes mount their containers' filesystems: one overlay
// per running container, a tmpfs per container for its /dev/shm, a tmpfs per
// secret and projected volume of every Kubernetes pod, the pods' persistent
// volumes, LXD's storage pools, nsfs files for network namespaces. A busy
// host has hundreds of them, and each would take a letter from the disks
// and shares a user means. The runtime owns these directories and
// everything mounted at or below them.
constexpr std::string_view kContainerRuntimeDirs[] = {
    "/var/lib/docker",      // Docker
    "/var/lib/containers",  // Podman, CRI-O, Buildah
    "/var/lib/containerd",  // containerd
    "/var/lib/kubelet",     // Kubernetes: pods' volumes, secrets, CSI mounts
    "/var/lib/rancher",     // k3s, RKE2
    "/var/lib/lxc",         // LXC
    "/var/lib/lxd",         // LXD from a package
    "/var/lib/incus",       // Incus
    "/var/snap/lxd",        // LXD from the snap
    "/var/snap/microk8s",   // MicroK8s
    "/run/containerd",      // containerd's task roots (overlays, devmapper snapshots)
    "/run/docker",          // Docker's network namespaces and plugins
    "/run/netns",           // named network namespaces (ip netns, CNI)
    "/run/k3s",             // k3s's containerd
};

// Overlay filesystems are how runtimes build a container's root from its
// image layers; anywhere but at "/" one is a container's root seen from the
// host, or a merged view of directories that live on filesystems of their own.
constexpr std::string_view kOverlayTypes[] = {"overlay", "overlayfs", "fuse.fuse-overlayfs"};

// Filesystems whose data lives on another machine (or, for 9p, virtiofs and
// the hypervisors' shared folders, on the host of a virtual machine).
constexpr std::string_view kNetworkTypes[] = {
    "nfs",
    "nfs4",
    "cifs",
    "smb3",
    "smbfs",
    "9p",
    "afs",
    "ceph",
    "glusterfs",
    "lustre",
    "ncpfs",
    "coda",
    "davfs",
    "beegfs",
    "vboxsf",
    "virtiofs",
    "prl_fs",
    "vmhgfs",
    "fuse.sshfs",
    "fuse.rclone",
    "fuse.davfs",
    "fuse.glusterfs",
    "fuse.ceph-fuse",
    "fuse.s3fs",
    "fuse.gcsfuse",
    "fuse.curlftpfs",
    "fuse.smbnetfs",
    "fuse.vmhgfs-fuse",
    "fuse.juicefs",
    "fuse.goofys",
    "fuse.blobfuse2",
};

constexpr std::string_view kRamTypes[] = {"tmpfs", "ramfs", "rootfs"};

constexpr std::string_view kOpticalTypes[] = {"iso9660", "udf"};

// Local filesystems that count as fixed even when their block device is not
// found in sysfs: overlay and union filesystems, ZFS datasets, btrfs on its
// anonymous device numbers, and the disk filesystems themselves.
constexpr std::string_view kLocalTypes[] = {
    "ext2",     "ext3",    "ext4",  "xfs",      "btrfs", "zfs",      "overlay",  "overlayfs",
    "aufs",     "f2fs",    "jfs",   "reiserfs", "vfat",  "msdos",    "exfat",    "ntfs",
    "ntfs3",    "fuseblk", "hfs",   "hfsplus",  "apfs",  "bcachefs", "nilfs2",   "erofs",
    "squashfs", "ufs",     "minix", "ocfs2",    "gfs2",  "drvfs",    "ecryptfs", "fuse.mergerfs",
};

template <std::size_t N>
bool Contains(const std::string_view (&list)[N], std::string_view value) {
  return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// "sr0", "fd1": the prefix followed by a digit.
bool IsNamed(std::string_view name, std::string_view prefix) {
  return name.size() > prefix.size() && name.starts_with(prefix) &&
         std::isdigit(static_cast<unsigned char>(name[prefix.size()]));
}

bool IsOpticalDisk(std::string_view disk) {
  return IsNamed(disk, "sr");
}

bool IsRemovableDisk(const BlockDevice& device) {
  return device.removable || device.usb || IsNamed(device.disk, "mmcblk") ||
         IsNamed(device.disk, "fd");
}

// The value of option `key=` in a comma-separated option list.
std::optional<std::string_view> OptionValue(std::string_view options, std::string_view key) {
  std::size_t start = 0;
  while (start <= options.size()) {
    auto comma = options.find(',', start);
    if (comma == std::string_view::npos) comma = options.size();
    const auto option = options.substr(start, comma - start);
    if (option.size() > key.size() && option.starts_with(key) && option[key.size()] == '=') {
      return option.substr(key.size() + 1);
    }
    start = comma + 1;
  }
  return std::nullopt;
}

}  // namespace

FsFamily FamilyOf(std::string_view fs_type) {
  if (Contains(kPseudoTypes, fs_type)) return FsFamily::kPseudo;
  if (Contains(kNetworkTypes, fs_type)) return FsFamily::kNetwork;
  if (Contains(kRamTypes, fs_type)) return FsFamily::kRam;
  if (Contains(kOpticalTypes, fs_type)) return FsFamily::kOptical;
  if (Contains(kLocalTypes, fs_type)) return FsFamily::kLocal;
  return FsFamily::kUnknown;
}

bool IsAtOrUnder(std::string_view path, std::string_view dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
  if (dir == "/") return !path.empty() && path.front() == '/';
  return path == dir ||
         (path.size() > dir.size() && path.starts_with(dir) && path[dir.size()] == '/');
}

bool IsSystemMount(const MountEntry& mount) {
  const FsFamily family = FamilyOf(mount.fs_type);
  if (family == FsFamily::kPseudo) return true;
  if (mount.fs_type == "tmpfs" || mount.fs_type == "ramfs") {
    for (std::string_view dir : {"/dev", "/run", "/sys", "/proc"}) {
      if (IsAtOrUnder(mount.mount_point, dir)) return true;
    }
  }
  // Snap packages are squashfs images on loop devices, or squashfuse inside
  // containers.
  if ((mount.fs_type == "squashfs" || mount.fs_type == "fuse.squashfuse" ||
       mount.fs_type == "fuse.snapfuse") &&
      IsAtOrUnder(mount.mount_point, "/snap")) {
    return true;
  }
  return false;
}

bool IsContainerRuntimeMount(const MountEntry& mount) {
  if (Contains(kOverlayTypes, mount.fs_type)) return mount.mount_point != "/";
  for (std::string_view dir : kContainerRuntimeDirs) {
    if (IsAtOrUnder(mount.mount_point, dir)) return true;
  }
  return false;
}

bool IsWholeFilesystemMount(const MountEntry& mount) {
  if (mount.root == "/") return true;
  if (mount.fs_type == "btrfs") {
    for (std::string_view options :
         {std::string_view(mount.super_options), std::string_view(mount.mount_options)}) {
      if (auto subvol = OptionValue(options, "subvol"); subvol && *subvol == mount.root)
        return true;
    }
  }
  return false;
}

DriveTypeCode TypeOfMount(const MountEntry& mount, const std::optional<BlockDevice>& device) {
  const FsFamily family = FamilyOf(mount.fs_type);
  if (family == FsFamily::kNetwork) return kDriveRemote;
  if (family == FsFamily::kRam || (device && IsNamed(device->disk, "zram"))) return kDriveRamDisk;
  if (family == FsFamily::kOptical || (device && IsOpticalDisk(device->disk))) return kDriveCdrom;
  if (device) return IsRemovableDisk(*device) ? kDriveRemovable : kDriveFixed;
  if (family == FsFamily::kLocal) return kDriveFixed;
  return kDriveUnknown;
}

bool MountMayHang(const MountEntry& mount, DriveTypeCode type) {
  const std::string_view fs_type = mount.fs_type;
  const bool fuse = fs_type == "fuse" || fs_type == "fuseblk" || fs_type.starts_with("fuse.");
  if (fuse) return true;
  return type != kDriveFixed && type != kDriveRamDisk;
}

bool IsRemovableOrOptical(const BlockDevice& disk) {
  return IsOpticalDisk(disk.disk) || IsRemovableDisk(disk);
}

DriveTypeCode TypeOfUnmountedDisk(const BlockDevice& disk) {
  return IsOpticalDisk(disk.disk) ? kDriveCdrom : kDriveRemovable;
}

bool IsNeverADriveName(std::string_view name) {
  if (name.starts_with("loop") || name.starts_with("ram") || name.starts_with("zram") ||
      name.starts_with("dm-")) {
    return true;
  }
  // mmcblk0boot0, mmcblk0boot1, mmcblk0rpmb: hardware areas of an eMMC.
  return name.starts_with("mmcblk") && (name.find("boot") != std::string_view::npos ||
                                        name.find("rpmb") != std::string_view::npos);
}

}  // namespace quorbel::linux_drives
