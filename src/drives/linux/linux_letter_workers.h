// The scan's letters on Linux. Types come from the mount table at once; a
// mount that may hang (MountMayHang: network, FUSE, removable, optical,
// unknown) is measured in a child process of its own, all children at once,
// and the scan waits for their pipes together with poll(). The kernel's own
// filesystems on fixed disks and in memory are measured on the spot: a fork
// costs more than their statfs. A child that does not answer in time is left
// running and remembered by its mount point; that mount is not asked again
// until the child has ended, and nothing ever waits for it. Each child holds
// its drive's lock (DriveLocks) while it measures: a drive whose lock is held
// by a child of an earlier run, still stuck, is unreadable at once and gets
// no second child.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "drives/letter_workers.h"
#include "drives/linux/child_measurement.h"
#include "drives/linux/drive_locks.h"
#include "drives/linux/linux_drive_source.h"
#include "drives/linux/mount_point_space.h"

namespace quorbel {

class LinuxLetterWorkers : public LetterWorkers {
 public:
  // measure is what the children do; tests give one that blocks until they
  // release it and marks each start, and a lock directory of their own.
  explicit LinuxLetterWorkers(
      LinuxDriveSource& source,
      linux_drives::MountPointMeasure measure = &linux_drives::ReadMountPoint,
      linux_drives::DriveLocks locks = linux_drives::DriveLocks::ForUser());
  // Children still running are sent SIGKILL and left to the system; none is
  // waited for.
  ~LinuxLetterWorkers() override = default;

  void BeginScan() override;
  std::int64_t NowMs() override;  // CLOCK_MONOTONIC
  bool StillRunning(std::uint8_t index) override;
  void Start(std::uint8_t index, const DriveBoxes& boxes) override;
  std::optional<AnsweredLetter> WaitForAnswer(std::int64_t deadline_ms) override;
  void EndScan() override;
  // The type from the mount table: it never needs the drive.
  DriveTypeCode TypeWithoutAnswer(std::uint8_t index) override;
  // The mount point and filesystem type from the mount table.
  DrivePlace PlaceOf(std::uint8_t index) override;

 private:
  struct Running {
    std::uint8_t index = 0;
    std::string mount_point;
    DriveTypeCode type = kDriveUnknown;
    bool awaited = false;  // started in this scan and not answered yet
    linux_drives::ChildMeasurement child;
  };

  // Takes the drive's lock and starts its child; true when the letter is
  // started or has its answer, false when another run holds the lock.
  bool StartChild(std::uint8_t index, DriveTypeCode type);
  // Tries the lock of every waiting letter again.
  void TryWaitingLocks();
  // Moves children that have ended (answered late, or died) out of running_
  // and collects the exit status of every ended child that it can.
  void ForgetEnded();

  LinuxDriveSource& source_;
  linux_drives::MountPointMeasure measure_;
  linux_drives::DriveLocks locks_;
  struct Waiting {
    std::uint8_t index = 0;
    DriveTypeCode type = kDriveUnknown;
  };

  std::vector<Running> running_;
  std::vector<Waiting> waiting_;  // started in this scan, their drive held by another run
  std::vector<linux_drives::ChildMeasurement> ending_;  // answered, not yet reaped
  std::vector<AnsweredLetter> ready_;                   // answers known without a child
  std::size_t next_ready_ = 0;                          // the first not handed out yet
};

}  // namespace quorbel
