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

// Closes the descriptor on every way out; no allocation, so safe in a child.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

enum class Identity { kSame, kOther, kUnknown };

// statx straight from the kernel: the C library's wrapper may fall back to
// other calls on kernels without it, and the child must make no call it did
// not plan.
Identity MountOf(int fd, std::uint64_t listed_id) {
  struct statx info {};
  const long result =
      ::syscall(SYS_statx, fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MNT_ID, &info);
  if (result != 0) return errno == ENOSYS ? Identity::kUnknown : Identity::kOther;
  if ((info.stx_mask & STATX_MNT_ID) == 0) return Identity::kUnknown;
  return info.stx_mnt_id == listed_id ? Identity::kSame : Identity::kOther;
}

}  // namespace

std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return std::numeric_limits<std::uint64_t>::max();
  return product;
}

// fstatfs rather than fstatvfs: the figures are the same, but the C
// library's statvfs may read the mount table for the mount flags, which
// allocates.
bool StatMountPoint(const ListedMount& mount, DiskSpace& space) {
  if (mount.mount_point == nullptr || mount.mount_point[0] == '\0') return false;
  // O_PATH reaches the mount's root without reading it; O_NOFOLLOW keeps a
  // symbolic link put in place of the mount point from leading elsewhere
  // (the ID check below would catch that too).
  const ScopedFd fd(::open(mount.mount_point, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return false;
  if (mount.id_known && MountOf(fd.get(), mount.mount_id) == Identity::kOther) return false;
  struct statfs info {};
  if (::fstatfs(fd.get(), &info) != 0) return false;
  // f_frsize is the unit of the block counts; very old kernels left it 0.
  const std::uint64_t unit = info.f_frsize != 0 ? static_cast<std::uint64_t>(info.f_frsize)
                                                : static_cast<std::uint64_t>(info.f_bsize);
  space.total_bytes = SaturatingMultiply(info.f_blocks, unit);
  space.available_bytes = SaturatingMultiply(info.f_bavail, unit);
  space.inodes_total = info.f_files;
  space.inodes_free = info.f_ffree;
  return true;
}

ExtendedQuery MeasureMountPoint(const ListedMount& mount, DiskSpace& space) {
  return StatMountPoint(mount, space) ? ExtendedQuery::kOk : ExtendedQuery::kFailed;
}

}  // namespace quorbel::linux_drives
