// Giving out drive letters from one mount table. The rules, in order:
//   C:      the filesystem mounted at "/".
//   A:, B:  the first two floppy devices in sys/block (fd0, fd1), type 2
//           whether mounted or not; a mounted one has its mount point as root.
//   D:..Z:  every further mount a user would call a drive, in mountinfo
//           order; then every removable or optical disk with nothing mounted
//           from it (an empty DVD drive, a card reader without a card, an
//           unmounted USB stick). Which of these letters each one gets is
//           lasting_letters.cpp's to say; what does not fit up to Z: is not
//           listed.
// A mount gets no letter when it is a system mount (IsSystemMount), belongs
// to a container runtime (IsContainerRuntimeMount), shows only part of a
// filesystem (IsWholeFilesystemMount), is hidden by a later mount (one
// stacked on the same mount point, or one on a directory above it that
// covers the mount it stands on), or belongs to a filesystem that
// already has a letter (same major:minor: bind mounts, the same device
// mounted twice, further btrfs subvolumes of one filesystem).
#include "drives/linux/drive_letters.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "drives/linux/device_names.h"
#include "drives/linux/filesystem_kinds.h"
#include "drives/linux/lasting_letters.h"
#include "drives/linux/mountinfo.h"
#include "drives/linux/sysfs_block.h"

namespace quorbel {
namespace {

using linux_drives::BlockDevice;
using linux_drives::DevNumber;
using linux_drives::MountEntry;

struct Mount {
  const MountEntry* entry = nullptr;
  std::optional<BlockDevice> device;
  bool covered = false;  // a later mount hides it: its path reaches another filesystem
  // May it have a letter of its own (not a system mount, not a container
  // runtime's, not a partial bind, not covered)? Whether its filesystem
  // already has one is checked apart.
  bool eligible = false;
};

bool IsFloppyName(const std::string& name) {
  return name.size() > 2 && name.starts_with("fd") &&
         name.find_first_not_of("0123456789", 2) == std::string::npos;
}

std::vector<Mount> Survey(const std::vector<MountEntry>& entries,
                          linux_drives::RememberedSysBlock& sys) {
  const std::vector<bool> hidden = linux_drives::HiddenMounts(entries);

  std::vector<Mount> mounts;
  mounts.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const MountEntry& entry = entries[i];
    Mount mount;
    mount.entry = &entry;
    mount.covered = hidden[i];
    const bool system = linux_drives::IsSystemMount(entry);
    // A runtime's mount still stands on its device: a removable disk that
    // only a pod has mounted is in use, not an empty drive.
    if (!system) mount.device = sys.ForMount(entry);
    mount.eligible = !system && !mount.covered && !linux_drives::IsContainerRuntimeMount(entry) &&
                     linux_drives::IsWholeFilesystemMount(entry);
    mounts.push_back(std::move(mount));
  }
  return mounts;
}

}  // namespace

DrivePicture SurveyDrives(std::string_view mountinfo, linux_drives::RememberedSysBlock& sys,
                          const std::vector<std::string>& disk_names, const std::string& dev_root) {
  DrivePicture picture;
  auto& fixed = picture.fixed;
  const auto entries = linux_drives::ParseMountInfo(mountinfo);
  const auto mounts = Survey(entries, sys);

  std::set<DevNumber> lettered;  // filesystems that already have a letter
  auto drive_of = [&](const Mount& mount) {
    LinuxDrive drive;
    drive.type = linux_drives::TypeOfMount(*mount.entry, mount.device);
    drive.mount_point = mount.entry->mount_point;
    drive.mount_id = mount.entry->mount_id;
    drive.filesystem = mount.entry->fs_type;
    drive.may_hang = linux_drives::MountMayHang(*mount.entry, drive.type);
    drive.name = mount.entry->mount_point;
    lettered.insert(mount.entry->dev);
    return drive;
  };

  // C: the root filesystem: the uppermost mount at "/", whatever its root
  // field says (a btrfs root shows "/@", a container's root may be a bind).
  const Mount* root = nullptr;
  for (const auto& mount : mounts) {
    if (mount.entry->mount_point == "/" && !mount.covered) root = &mount;
  }
  if (root != nullptr) fixed[kRootIndex] = drive_of(*root);

  // A: and B: the first two floppy drives.
  std::vector<std::string> floppies;
  for (const auto& name : disk_names) {
    if (IsFloppyName(name) && floppies.size() < 2) floppies.push_back(name);
  }
  for (std::size_t i = 0; i < floppies.size(); ++i) {
    const auto index = static_cast<std::uint8_t>(kFloppyIndexA + i);
    fixed[index].type = kDriveRemovable;
    for (const auto& mount : mounts) {
      if (mount.eligible && mount.device && mount.device->disk == floppies[i] &&
          !lettered.contains(mount.entry->dev)) {
        fixed[index] = drive_of(mount);
        fixed[index].type = kDriveRemovable;
        fixed[index].may_hang = true;
        break;
      }
    }
  }

  // Then the mounted filesystems, in mountinfo order.
  for (const auto& mount : mounts) {
    if (!mount.eligible || lettered.contains(mount.entry->dev)) continue;
    picture.others.push_back(drive_of(mount));
  }

  // Then the removable and optical disks from which nothing is mounted.
  std::set<std::string> disks_in_use;
  for (const auto& mount : mounts) {
    if (mount.device) disks_in_use.insert(mount.device->disk);
  }
  for (const auto& name : disk_names) {
    if (linux_drives::IsNeverADriveName(name) || disks_in_use.contains(name)) continue;
    if (std::find(floppies.begin(), floppies.end(), name) != floppies.end()) continue;
    const auto disk = sys.Disk(name);
    if (!disk || !linux_drives::IsRemovableOrOptical(*disk) || sys.HasHolders(*disk)) continue;
    LinuxDrive drive;
    drive.type = linux_drives::TypeOfUnmountedDisk(*disk);
    drive.name = linux_drives::StableDiskName(dev_root, *disk);
    picture.others.push_back(std::move(drive));
  }
  return picture;
}

}  // namespace quorbel
