#include "drives/linux/mount_point_space.h"

#include <sys/statvfs.h>

#include <limits>

namespace quorbel::linux_drives {

std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return std::numeric_limits<std::uint64_t>::max();
  return product;
}

ExtendedQuery MeasureMountPoint(const std::string& mount_point, DiskSpace& space) {
  if (mount_point.empty()) return ExtendedQuery::kFailed;
  struct statvfs info {};
  if (::statvfs(mount_point.c_str(), &info) != 0) return ExtendedQuery::kFailed;
  // f_frsize is the unit of the block counts; very old kernels left it 0.
  const std::uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
  space.total_bytes = SaturatingMultiply(info.f_blocks, unit);
  space.available_bytes = SaturatingMultiply(info.f_bavail, unit);
  return ExtendedQuery::kOk;
}

}  // namespace quorbel::linux_drives
