// One lock per drive measured in a child, shared by every run of the program
// of one user. A child holds its drive's lock for as long as it measures;
// a child stuck on a dead drive (a FUSE request its server has taken, a
// dying disk) cannot be killed and keeps holding it, even after the run that
// started it has ended. A later run that finds the lock held knows that the
// drive is still stuck and starts no second child for it, so a cron line
// every minute against a dead share costs one stuck process in all.
//
// The locks are flock()s on files named by the mount's identity (its mount
// ID and its mount point) in a directory of the user's own: quorbel/ in
// $XDG_RUNTIME_DIR, else in /run/user/<uid> when the system made that for
// the user, else /tmp/quorbel-<uid>. The directory is made with mode 0700
// and used only when it is a real directory (no symbolic link) owned by the
// user and closed to others; otherwise the runs go without locks, as though
// no drive were stuck.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "drives/linux/mount_point_space.h"
#include "platform/linux/unique_fd.h"

namespace quorbel::linux_drives {

class DriveLocks {
 public:
  // The directory for this user, from the environment (not opened yet).
  static DriveLocks ForUser();
  // Locks in dir, which is made when missing; for tests.
  explicit DriveLocks(std::string dir) : dir_path_(std::move(dir)) {}

  enum class Outcome {
    kTaken,        // the lock is ours: hand it to the child
    kHeld,         // another child, of this run or an earlier one, holds it
    kUnavailable,  // no lock to be had here; measure without one
  };
  struct Attempt {
    Outcome outcome = Outcome::kUnavailable;
    UniqueFd lock;  // open and locked when kTaken
  };

  // Tries the mount's lock without waiting. Touches only the lock directory,
  // never the drive.
  Attempt TryLock(const ListedMount& mount);

  const std::string& dir() const { return dir_path_; }

 private:
  bool OpenDir();

  std::string dir_path_;
  UniqueFd dir_;
  bool dir_refused_ = false;  // not ours or unsafe: not asked again
};

}  // namespace quorbel::linux_drives
