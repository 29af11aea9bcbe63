// The monitoring check's measuring: every chosen mount at once, those that
// may hang each in a child of its own (ChildMeasurement), the others on the
// spot, and one deadline for them all. Nothing is written anywhere: the
// children take no drive lock, and one that has not answered by the
// deadline is sent SIGKILL and left to the system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drives/linux/child_measurement.h"
#include "drives/linux/monitored_mounts.h"

namespace quorbel::linux_drives {

enum class MountAnswer {
  kFigures,
  kNotMounted,   // asked for by its path, and nothing is mounted there
  kNoAnswer,     // no answer by the deadline
  kUnreadable,   // the mount answered with a failure
  kNoAccess,     // this user may not reach the mount point: no news about it
  kGone,         // unmounted or covered after the table listed it
  kNotMeasured,  // the system gave no child or pipe to measure it with
};

struct MountMeasurement {
  MountAnswer answer = MountAnswer::kNotMeasured;
  DiskSpace space;
  int error = 0;       // the errno behind kUnreadable, kNoAccess and kGone; 0 when none
  std::string reason;  // for kNotMeasured, in the system's words
};

// One measurement per mount, in their order. ids_known says that the mount
// IDs are the kernel's for this process (the table was read from /proc).
std::vector<MountMeasurement> MeasureMounts(const std::vector<MonitoredMount>& mounts,
                                            bool ids_known, std::int64_t deadline_ms,
                                            MountPointMeasure measure = &ReadMountPoint);

}  // namespace quorbel::linux_drives
