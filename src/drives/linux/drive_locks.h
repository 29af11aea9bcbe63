// One lock per drive measured in a child, shared by every run of the program
// of one user. A child holds its drive's lock for as long as it measures;
// a child stuck on a dead drive (a FUSE request its server has taken, a
// dying disk) cannot be killed and keeps holding it, even after the run that
// started it has ended. A later run that finds the lock held knows that the
// drive is still stuck and starts no second child for it, so a cron line
// every minute against a dead share costs one stuck process in all.
//
// The locks are flock()s on files named by the mount's identity (its mount
// ID and its mount point) in a directory of the user's own, the first of
// these that is one: quorbel/ in $XDG_RUNTIME_DIR; quorbel/ in
// /run/user/<uid> when the system made that for the user; /tmp/quorbel-<uid>;
// quorbel/ in the user's cache directory ($XDG_CACHE_HOME, else ~/.cache).
// A directory is made with mode 0700 when missing and used only when it is a
// real directory (no symbolic link) owned by the user and closed to others:
// another user may have put a directory, a link or a file at a shared place
// first, and must not be able to take the locks away or read them. Where no
// place will do, the runs go without locks, and say so once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "drives/linux/mount_point_space.h"
#include "platform/linux/unique_fd.h"

namespace quorbel::linux_drives {

class DriveLocks {
 public:
  struct Place {
    std::string dir;
    bool make_parent = false;  // a cache directory that may not exist yet
  };

  // The places for this user, from the environment (none opened yet).
  // warnings receives the one line saying that no place will do.
  static DriveLocks ForUser(std::FILE* warnings = stderr);
  // The first private directory of these, each made when missing.
  explicit DriveLocks(std::vector<Place> places, std::FILE* warnings = stderr)
      : places_(std::move(places)), warnings_(warnings) {}

  enum class Outcome {
    kTaken,        // the lock is ours: hand it to the child
    kHeld,         // another child, of this run or an earlier one, holds it
    kUnavailable,  // no private place for locks: measure without one
    kRefused,      // the system would not give a descriptor (reason says why)
  };
  struct Attempt {
    Outcome outcome = Outcome::kUnavailable;
    UniqueFd lock;       // open and locked when kTaken
    std::string reason;  // when kRefused: "open: Too many open files"
  };

  // Tries the mount's lock without waiting. Touches only the lock directory,
  // never the drive.
  Attempt TryLock(const ListedMount& mount);

 private:
  enum class Opened { kOpen, kNowhere, kRefused };
  Opened OpenDir(std::string& reason);

  std::vector<Place> places_;
  std::FILE* warnings_;
  std::size_t next_place_ = 0;  // the places before it were not ours
  UniqueFd dir_;
};

}  // namespace quorbel::linux_drives
