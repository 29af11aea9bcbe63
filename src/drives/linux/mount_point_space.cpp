#include "drives/linux/mount_point_space.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace quorbel::linux_drives {
namespace {

enum class Identity { kSame, kOther, kUnknown, kFailed };

// The mount at the path, by statx straight from the kernel: the C library's
// wrapper may fall back to other calls on kernels without it, and the child
// must make no call it did not plan. Asked without following a final
// symbolic link: a link put in place of the mount point is another mount's.
// error is set when kFailed.
Identity MountAt(const char* path, const ListedMount& mount, int& error) {
  struct statx info {};
  const long result = ::syscall(SYS_statx, AT_FDCWD, path,
                                AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
                                STATX_TYPE | STATX_MNT_ID, &info);
  if (result != 0) {
    if (errno == ENOSYS) return Identity::kUnknown;
    error = errno;
    return Identity::kFailed;
  }
  if ((info.stx_mask & STATX_TYPE) != 0 && !S_ISDIR(info.stx_mode)) return Identity::kOther;
  if (!mount.id_known || (info.stx_mask & STATX_MNT_ID) == 0) return Identity::kUnknown;
  return info.stx_mnt_id == mount.mount_id ? Identity::kSame : Identity::kOther;
}

bool Unreachable(int error) {
  return error == EACCES || error == EPERM;
}
bool Missing(int error) {
  return error == ENOENT || error == ENOTDIR;
}

MountReading Refused(int error) {
  if (Unreachable(error)) return {MountOutcome::kNoAccess, error};
  if (Missing(error)) return {MountOutcome::kGone, error};
  return {MountOutcome::kFailed, error};
}

}  // namespace

std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return std::numeric_limits<std::uint64_t>::max();
  return product;
}

// statfs rather than statvfs: the figures are the same, but the C library's
// statvfs may read the mount table for the mount flags, which allocates.
MountReading ReadMountPoint(const ListedMount& mount, DiskSpace& space) {
  const char* path = mount.mount_point;
  if (path == nullptr || path[0] == '\0') return {};  // nothing mounted: no path to ask
  int error = 0;
  switch (MountAt(path, mount, error)) {
    case Identity::kFailed:
      return Refused(error);
    case Identity::kOther:
      return {MountOutcome::kGone, 0};
    case Identity::kSame:
    case Identity::kUnknown:
      break;
  }
  struct statfs info {};
  if (::statfs(path, &info) != 0) return Refused(errno);
  // The path is looked up again by statfs: what answered must still be the
  // listed mount, or the figures may be those of the filesystem beneath.
  if (MountAt(path, mount, error) == Identity::kOther) return {MountOutcome::kGone, 0};
  // f_frsize is the unit of the block counts; very old kernels left it 0.
  const std::uint64_t unit = info.f_frsize != 0 ? static_cast<std::uint64_t>(info.f_frsize)
                                                : static_cast<std::uint64_t>(info.f_bsize);
  space.total_bytes = SaturatingMultiply(info.f_blocks, unit);
  space.available_bytes = SaturatingMultiply(info.f_bavail, unit);
  space.free_bytes = SaturatingMultiply(info.f_bfree, unit);
  space.inodes_total = info.f_files;
  space.inodes_free = info.f_ffree;
  return {MountOutcome::kMeasured, 0};
}

bool StatMountPoint(const ListedMount& mount, DiskSpace& space) {
  return ReadMountPoint(mount, space).outcome == MountOutcome::kMeasured;
}

ExtendedQuery MeasureMountPoint(const ListedMount& mount, DiskSpace& space) {
  return StatMountPoint(mount, space) ? ExtendedQuery::kOk : ExtendedQuery::kFailed;
}

}  // namespace quorbel::linux_drives
