// The only place where the Linux source touches a mounted filesystem: the
// free-space query on one mount point, which is its reachability test too.
#pragma once

#include <cstdint>
#include <string>

#include "drives/drive_source.h"

namespace quorbel::linux_drives {

// a × b, or the largest uint64 when the product does not fit.
std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b);

// statfs() on the mount point: total = f_blocks × f_frsize, available =
// f_bavail × f_frsize (saturating). False when statfs fails or the path is
// empty; space is then left as it was. Allocates nothing and makes no call
// but statfs, so a child forked from a threaded process may use it.
bool StatMountPoint(const char* mount_point, DiskSpace& space);

// The same for the source: kOk or kFailed.
ExtendedQuery MeasureMountPoint(const std::string& mount_point, DiskSpace& space);

}  // namespace quorbel::linux_drives
