#include "drives/linux/mount_point_space.h"

#include <sys/vfs.h>

#include <limits>

namespace quorbel::linux_drives {

std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return std::numeric_limits<std::uint64_t>::max();
  return product;
}

// statfs rather than statvfs: the figures are the same, but the C library's
// statvfs may read the mount table for the mount flags, which allocates.
bool StatMountPoint(const char* mount_point, DiskSpace& space) {
  if (mount_point == nullptr || mount_point[0] == '\0') return false;
  struct statfs info {};
  if (::statfs(mount_point, &info) != 0) return false;
  // f_frsize is the unit of the block counts; very old kernels left it 0.
  const std::uint64_t unit = info.f_frsize != 0 ? static_cast<std::uint64_t>(info.f_frsize)
                                                : static_cast<std::uint64_t>(info.f_bsize);
  space.total_bytes = SaturatingMultiply(info.f_blocks, unit);
  space.available_bytes = SaturatingMultiply(info.f_bavail, unit);
  return true;
}

ExtendedQuery MeasureMountPoint(const std::string& mount_point, DiskSpace& space) {
  return StatMountPoint(mount_point.c_str(), space) ? ExtendedQuery::kOk : ExtendedQuery::kFailed;
}

}  // namespace quorbel::linux_drives
