// Giving out drive letters from one mount table: which mount or device each
// of A: to Z: names, and its kind. Reads the mount table's text, the block
// devices' facts in sysfs and udev's names for them, never a mounted
// filesystem.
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
  // Can asking this mount block for long (MountMayHang)?
  bool may_hang = false;
  // What the letter is remembered by: the mount point, or for a disk with
  // nothing mounted its stable name (StableDiskName).
  std::string name;
  std::string filesystem;  // the mount's type ("ext4", "fuse.sshfs"); empty when unmounted
};

using LinuxDriveLetters = std::array<LinuxDrive, DriveCount>;

// The fixed letters: A: and B: the first two floppy drives, C: the
// filesystem mounted at /. D: onwards are given out and remembered.
inline constexpr std::uint8_t kFloppyIndexA = 0;
inline constexpr std::uint8_t kRootIndex = 2;
inline constexpr char kRootLetter = static_cast<char>('A' + kRootIndex);
inline constexpr std::uint8_t kFixedLetterCount = 3;

// The drives of one mount table before D: to Z: are given out.
struct DrivePicture {
  // A:, B: (floppies) and C: (the root), by the fixed rules; free when the
  // machine has none.
  std::array<LinuxDrive, kFixedLetterCount> fixed{};
  // Every other drive, in the rules' order: the mounts in mount-table
  // order, then the removable and optical disks with nothing mounted.
  std::vector<LinuxDrive> others;
};

// The drives of one mount table (the text of /proc/self/mountinfo), with the
// block devices' facts from earlier pictures or the sysfs tree, the block
// devices listed (sorted, as SysBlock::DiskNames gives them) and udev's links
// under dev_root ("/dev" on a real machine). Reads nothing of any mounted
// filesystem.
DrivePicture SurveyDrives(std::string_view mountinfo, linux_drives::RememberedSysBlock& sys,
                          const std::vector<std::string>& disk_names, const std::string& dev_root);

}  // namespace quorbel
