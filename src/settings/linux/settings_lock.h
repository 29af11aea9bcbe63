// Other runs of the program, and its windows, read, change and replace the
// settings file too: each of them holds this lock for the whole of it, so
// that no run decides on what another is about to replace.
#pragma once

#include <chrono>
#include <string>

#include "platform/linux/unique_fd.h"

namespace quorbel {

// How long a run waits for another to finish with the file. A run holds it
// for one read and one write; one that holds it longer is stuck (stopped,
// or on a file system that stopped answering), and a scheduled run must
// still end.
inline constexpr std::chrono::milliseconds kSettingsLockPatience{10000};

class SettingsLock {
 public:
  // Locks the file at path (after its links: the one that is replaced),
  // waiting at most patience for another holder. The file is the lock: it
  // is created empty when missing, and a lock taken on a file that another
  // run has since replaced is taken again on the new one. Where the file
  // can be neither opened nor created, or is no regular file, or the file
  // system has no locks, there is nothing to wait for and nothing is held:
  // the write that follows meets the same cause and says it.
  static SettingsLock Take(const std::string& path,
                           std::chrono::milliseconds patience = kSettingsLockPatience);

  // False only when another holder kept the file past the patience.
  bool acquired() const { return !timed_out_; }
  // Why not, for the message.
  std::string Failure() const;
  // The file the lock is on, open for reading: the file at the path while
  // the lock is held. -1 when nothing is held.
  int file() const { return file_.get(); }

 private:
  UniqueFd file_;
  bool timed_out_ = false;
  std::chrono::milliseconds patience_{};
};

}  // namespace quorbel
