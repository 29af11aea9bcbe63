// The name a whole disk keeps while other disks come and go: sdb today may
// be sdc after the next plug, but udev's links under /dev/disk name the
// device itself (by-id: its model and serial number) or the port it is in
// (by-path).
#pragma once

#include <string>

#include "drives/linux/sysfs_block.h"

namespace quorbel::linux_drives {

// The disk's first link, by name, in <dev_root>/disk/by-id, else in
// <dev_root>/disk/by-path, spelled as on a real machine
// ("/dev/disk/by-id/usb-Generic_SD_MMC_0123-0:0"); where udev keeps no links
// (a container) its directory in sysfs ("/sys/devices/.../block/sdc"). Reads
// only the links, never the device.
std::string StableDiskName(const std::string& dev_root, const BlockDevice& disk);

}  // namespace quorbel::linux_drives
