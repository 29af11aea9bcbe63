// Facts about block devices from a sysfs tree: which disk a device number or
// a /dev name belongs to, whether that disk is removable, on USB, held by a
// device mapper. Reads only sysfs, never a mounted filesystem.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drives/linux/mountinfo.h"

namespace quorbel::linux_drives {

struct BlockDevice {
  std::string name;        // "sdb1" (a partition) or "sdb" (a whole disk)
  std::string disk;        // the whole disk: "sdb"
  std::string path;        // resolved directory, relative to the sysfs root
  std::string disk_path;   // the whole disk's resolved directory
  bool removable = false;  // <disk>/removable is 1
  bool usb = false;        // the resolved path runs through a usb segment
};

// Resolves rel_path below sys_root, following symlinks one component at a
// time and never leaving sys_root: relative links are taken from the link's
// directory (as the real sysfs has them), ".." stops at sys_root, and an
// absolute target "/sys/..." is taken to mean sys_root. Returns the resolved
// path relative to sys_root ("devices/.../block/sdb/sdb1"), or nothing when
// a component is missing or the links loop.
std::optional<std::string> ResolveInsideSys(const std::string& sys_root, std::string_view rel_path);

class SysBlock {
 public:
  // sys_root: "/sys" on a real machine, a fixture's "<case>/sys" in tests.
  explicit SysBlock(std::string sys_root);

  // Through <sys>/dev/block/MAJ:MIN.
  std::optional<BlockDevice> ByDevNumber(DevNumber dev) const;
  // Through <sys>/class/block/NAME; NAME is a plain name ("sdb1").
  std::optional<BlockDevice> ByName(std::string_view name) const;
  // The device a mount stands on: by its number, else when the source is
  // /dev/NAME by that name (btrfs and FUSE mounts show anonymous numbers).
  std::optional<BlockDevice> ForMount(const MountEntry& mount) const;

  // The entries of <sys>/block, sorted by name so that the same tree always
  // gives the same order.
  std::vector<std::string> DiskNames() const;
  // A whole disk through <sys>/block/NAME.
  std::optional<BlockDevice> Disk(std::string_view name) const;
  // Is the disk, or any of its partitions, held by another block device (a
  // device-mapper or md device built on it)?
  bool HasHolders(const BlockDevice& disk) const;

 private:
  std::optional<BlockDevice> FromLink(const std::string& rel_link) const;

  std::string sys_root_;
};

}  // namespace quorbel::linux_drives
