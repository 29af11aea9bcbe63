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

// What asking a mount point came to.
enum class MountOutcome : std::uint8_t {
  kMeasured,  // space holds the mount's figures
  kFailed,    // the filesystem answered with a failure (error says which)
  kNoAccess,  // this user may not reach the mount point: the drive is not at fault
  kGone,      // the listed mount is no longer at its path (unmounted, covered)
};
struct MountReading {
  MountOutcome outcome = MountOutcome::kFailed;
  int error = 0;  // the errno behind kFailed, kNoAccess and kGone; 0 when none
};

// Checks that the path reaches the listed mount (statx's mount ID, asked
// without following a final symbolic link and without syncing, so a network
// filesystem is not asked), takes statfs() of the path, and checks the
// mount ID again: a mount replaced between the calls is never measured
// through. total = f_blocks × f_frsize, available = f_bavail × f_frsize
// (saturating). space is left as it was unless kMeasured. A kernel too old
// to give mount IDs (before 5.8) is taken at its word that the path is the
// mount. Holds no descriptor at any time: a process stuck in the statfs of
// a dead share keeps nothing open on it, so lsof and fuser, which look at
// every open file, never wait on it. Allocates nothing and makes no call but
// statx and statfs, so a child forked from a threaded process may use it.
MountReading ReadMountPoint(const ListedMount& mount, DiskSpace& space);

// The same, true when measured.
bool StatMountPoint(const ListedMount& mount, DiskSpace& space);

// The same for the source: kOk or kFailed.
ExtendedQuery MeasureMountPoint(const ListedMount& mount, DiskSpace& space);

}  // namespace quorbel::linux_drives
