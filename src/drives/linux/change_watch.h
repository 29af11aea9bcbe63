// Telling cheaply whether the picture of the drives may have changed since
// the last scan: the mount table and the list of block devices. A scan that
// finds neither changed keeps its letters and only measures.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/unique_fd.h"

namespace quorbel::linux_drives {

// The text of a mount table file, read again only when it may have changed.
//
// The kernel marks an open /proc/self/mountinfo with POLLERR | POLLPRI once
// a mount or unmount has changed the process's mount table since the last
// poll; the mark is cleared by that poll. So the descriptor stays open and a
// scan costs one poll() while nothing changes. It watches the mount
// namespace the process had when it was opened.
//
// Any other file (a fixture's plain mountinfo) is never marked: it is read
// anew each time and compared with the last text.
class MountTableFile {
 public:
  enum class Outcome {
    kUnchanged,  // text() is still the table
    kChanged,    // text() has been read again and may differ
    kMissing,    // the table cannot be read; text() is empty
  };

  explicit MountTableFile(std::string path) : path_(std::move(path)) {}

  Outcome Refresh();
  const std::string& text() const { return text_; }
  // Is text() the kernel's own table for this process, whose mount IDs name
  // the mounts this process sees?
  bool from_kernel() const { return static_cast<bool>(fd_); }

 private:
  bool ReadFrom(int fd, std::string& into) const;

  std::string path_;
  UniqueFd fd_;         // kept open only where the kernel marks changes
  bool fresh_ = false;  // text_ holds the table as last read
  std::string text_;
};

// The names of the block devices in <sys>/block with their inode numbers,
// listed through a directory kept open. A device unplugged and another
// plugged in under the same name gets a new sysfs inode, so the pairs tell
// that apart from no change at all.
class BlockDeviceList {
 public:
  explicit BlockDeviceList(std::string dir) : dir_path_(std::move(dir)) {}

  // Lists the directory again; true when the list differs from the last one
  // (always at the first call).
  bool Refresh();
  // The names, sorted.
  std::vector<std::string> Names() const;

 private:
  struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  struct Entry {
    std::string name;
    ino_t inode = 0;
    friend bool operator==(const Entry&, const Entry&) = default;
    friend auto operator<=>(const Entry&, const Entry&) = default;
  };

  std::string dir_path_;
  std::unique_ptr<DIR, DirCloser> dir_;
  bool listed_ = false;
  std::vector<Entry> entries_;  // sorted by name
  std::vector<Entry> scratch_;  // the listing being taken, kept for its capacity
};

}  // namespace quorbel::linux_drives
