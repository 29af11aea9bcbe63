// Facts about block devices from a sysfs tree: which disk a device number or
// a /dev name belongs to, whether that disk is removable, on USB, held by a
// device mapper. Reads only sysfs, never a mounted filesystem.
#pragma once

#include <map>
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

// The facts of a SysBlock, each looked up once and then remembered until
// Forget(). Sysfs answers every lookup with several system calls, and the
// facts of a device stay as they are while the device does: its owner
// forgets them whenever the list of block devices changes.
class RememberedSysBlock {
 public:
  explicit RememberedSysBlock(std::string sys_root);

  std::optional<BlockDevice> ForMount(const MountEntry& mount);
  std::optional<BlockDevice> Disk(const std::string& name);
  bool HasHolders(const BlockDevice& disk);
  std::vector<std::string> DiskNames() const { return sys_.DiskNames(); }

  void Forget();

 private:
  std::optional<BlockDevice> ByDevNumber(DevNumber dev);
  std::optional<BlockDevice> ByName(const std::string& name);

  SysBlock sys_;
  std::map<DevNumber, std::optional<BlockDevice>> by_number_;
  std::map<std::string, std::optional<BlockDevice>, std::less<>> by_name_;
  std::map<std::string, std::optional<BlockDevice>, std::less<>> disks_;
  std::map<std::string, bool, std::less<>> holders_;  // by the disk's sysfs path
};

}  // namespace quorbel::linux_drives
