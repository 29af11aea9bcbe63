// Which filesystems a monitoring check covers, decided from the mount table
// alone: nothing here touches a mount, so one that is left out (a dead
// share, an automounter's placeholder) is never asked anything.
//
// Covered unless told otherwise: every filesystem a user would call a
// drive (local disks, removable media with a medium mounted, network
// shares, RAM disks outside the system's own places), each once however
// often it is mounted. Not covered: the kernel's pseudo filesystems
// (proc, sysfs, cgroup, autofs, ...), images (squashfs, erofs, cramfs),
// what container runtimes mount for their containers, parts of a
// filesystem bound elsewhere, and mounts hidden under another.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "drives/drive_source.h"
#include "drives/linux/sysfs_block.h"

namespace quorbel::linux_drives {

struct MountChoice {
  std::vector<std::string> paths;  // only these mount points, when any
  std::vector<std::string> include_types;
  std::vector<std::string> exclude_types;
  std::vector<std::string> exclude_paths;  // shell patterns on the mount point
};

struct MonitoredMount {
  // The mount point; for a path asked for that is not one, that path.
  std::string name;
  bool mounted = false;
  std::string filesystem;
  DriveTypeCode type = kDriveUnknown;
  bool may_hang = false;
  std::uint64_t mount_id = 0;
};

// The mounts of the table (the text of /proc/self/mountinfo) the choice
// covers, in the table's order. With paths, one entry per path, in their
// order: the mount seen there, or one not mounted.
std::vector<MonitoredMount> ChooseMounts(std::string_view mountinfo, RememberedSysBlock& sys,
                                         const MountChoice& choice);

// Is this a type the check leaves out unless asked: pseudo and image
// filesystems.
bool UncoveredType(std::string_view fs_type);

}  // namespace quorbel::linux_drives
