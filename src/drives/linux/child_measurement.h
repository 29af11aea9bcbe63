// One mount point measured in a child process, so that a call that never
// returns holds only the child. The kernel lets a process end while one of
// its threads waits in a killable call (FUSE, NFS), but a thread stuck
// uninterruptibly (a dying disk, some network filesystems) keeps the whole
// process alive; a child stuck that way keeps only itself.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "drives/drive_source.h"
#include "drives/linux/change_watch.h"
#include "drives/linux/mount_point_space.h"

namespace quorbel::linux_drives {

// What the child measures: the listed mount's space, or why there is none
// (ReadMountPoint). Runs in a child forked from a process that may have
// other threads, so it may use only async-signal-safe calls: no allocation,
// no locks, no stdio.
using MountPointMeasure = MountReading (*)(const ListedMount& mount, DiskSpace& space);

// The child's answer as it travels through the pipe: one write of a few
// bytes, so it arrives whole or not at all.
struct ChildReport {
  MountOutcome outcome = MountOutcome::kFailed;
  std::int32_t error = 0;
  DiskSpace space;
};

class ChildMeasurement {
 public:
  // Forks a child that measures the mount with measure, writes a
  // ChildReport to a pipe and exits. The child keeps no descriptor of ours
  // but its end of the pipe and the drive's lock (DriveLocks), which it
  // holds while it measures and lets go before it answers, and works from
  // the root directory; a child stuck on
  // a dead drive then holds nothing of the program (its display
  // connection, the mount table, its siblings' pipes, the terminal or the
  // pipe cron reads). lock may be empty. Nothing when the pipe or the child
  // cannot be made; failure (when given) then says which and the system's
  // reason ("pipe2: Too many open files"). Never waits for the child. The
  // child is killed when the thread that started it ends, so that a program
  // ended by a signal leaves none behind that could be killed.
  static std::optional<ChildMeasurement> Start(const ListedMount& mount, MountPointMeasure measure,
                                               UniqueFd lock, std::string* failure = nullptr);

  ChildMeasurement(ChildMeasurement&& other) noexcept;
  ChildMeasurement& operator=(ChildMeasurement&& other) noexcept;
  ChildMeasurement(const ChildMeasurement&) = delete;
  ChildMeasurement& operator=(const ChildMeasurement&) = delete;
  // A child not yet reaped is sent SIGKILL (it ends at once from a killable
  // wait, else as soon as its call returns) and left to whoever inherits it;
  // nothing waits for it. The signal goes through a pidfd, so it cannot
  // reach another process that took over the pid of a child reaped behind
  // our back (SIGCHLD inherited as ignored). Where no pidfd could be had (a
  // kernel before 5.3, no descriptor to spare) it goes by pid, and only
  // while the system still counts the child as ours and running.
  ~ChildMeasurement();

  // The pipe's read end, for poll(): readable once the child has answered or
  // ended.
  int answer_fd() const { return pipe_.get(); }

  // Reads the answer after poll() said the pipe is ready. Nothing when the
  // child ended without a whole answer (it then counts as unreadable).
  std::optional<ChildReport> ReadAnswer();
  // Has the child answered or ended? Looks without waiting.
  bool Done() const;
  // Collects the ended child's exit status without waiting. True once the
  // child is gone (reaped here, or by someone who set SIGCHLD to be
  // ignored).
  bool TryReap();

 private:
  ChildMeasurement(pid_t pid, UniqueFd process, bool kill_by_pid, UniqueFd pipe)
      : pid_(pid),
        process_(std::move(process)),
        kill_by_pid_(kill_by_pid),
        pipe_(std::move(pipe)) {}
  void Kill() const;

  pid_t pid_ = -1;            // -1 once reaped
  UniqueFd process_;          // the child's pidfd
  bool kill_by_pid_ = false;  // no pidfd could be opened: kill() with care instead
  UniqueFd pipe_;
};

}  // namespace quorbel::linux_drives
