// The only place where the Linux source touches a mounted filesystem: the
// free-space query on one mount point, which is its reachability test too.
// It answers only for the mount the table listed: a mount that has gone or
// has been covered since (the filesystem beneath now answers at its path)
// counts as unreadable, never as the drive.
#pragma once

#include <cstdint>

#include "drives/drive_source.h"

namespace quorbel::linux_drives {

// A mount as the mount table listed it. Plain values and a pointer into the
// caller's string, so a forked child can use it without allocating.
struct ListedMount {
  const char* mount_point = nullptr;
  // The table's ID for the mount, when the table is the kernel's own for
  // this process; one read from elsewhere (a test's fixture) names nothing
  // here, and its mount is then taken to be whatever is at the path.
  bool id_known = false;
  std::uint64_t mount_id = 0;
};

// a × b, or the largest uint64 when the product does not fit.
std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b);

// Opens the mount point without following a final symbolic link, checks that
// what it reached is the listed mount (statx's mount ID, asked without
// syncing so a network filesystem is not asked), and takes fstatfs() of that
// same descriptor: total = f_blocks × f_frsize, available = f_bavail ×
// f_frsize (saturating). False when the path cannot be opened, is another
// mount, or statfs fails; space is then left as it was. A kernel too old to
// give mount IDs (before 5.8) is taken at its word that the path is the
// mount. Allocates nothing and makes no call but open, statx, fstatfs and
// close, so a child forked from a threaded process may use it.
bool StatMountPoint(const ListedMount& mount, DiskSpace& space);

// The same for the source: kOk or kFailed.
ExtendedQuery MeasureMountPoint(const ListedMount& mount, DiskSpace& space);

}  // namespace quorbel::linux_drives
