// Giving out drive letters from one mount table: which mount or device each
// of A: to Z: names, and its kind. Reads the mount table's text and the
// block devices' facts in sysfs, never a mounted filesystem.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "drives/drive_source.h"
#include "drives/linux/sysfs_block.h"

namespace quorbel {

struct LinuxDrive {
  DriveTypeCode type = kDriveNoRootDir;
  std::string mount_point;     // empty when the device is present but not mounted
  std::uint64_t mount_id = 0;  // the mount table's ID for the mount
  std::string filesystem;      // the mount's type ("ext4", "fuse.sshfs"); empty when unmounted
  // Can asking this mount block for long (MountMayHang)?
  bool may_hang = false;
};

using LinuxDriveLetters = std::array<LinuxDrive, DriveCount>;

// Letters for one mount table (the text of /proc/self/mountinfo), with the
// block devices' facts read from the sysfs tree at sys_root ("/sys" on a
// real machine). Reads nothing of any mounted filesystem.
LinuxDriveLetters AssignDriveLetters(std::string_view mountinfo, const std::string& sys_root);
// The same with facts remembered from earlier pictures and the block devices
// already listed (sorted, as SysBlock::DiskNames gives them).
LinuxDriveLetters AssignDriveLetters(std::string_view mountinfo,
                                     linux_drives::RememberedSysBlock& sys,
                                     const std::vector<std::string>& disk_names);

}  // namespace quorbel
