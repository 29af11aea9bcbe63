#include "drives/linux/change_watch.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quorbel::linux_drives {
namespace {

// A mount table larger than this is cut at its last whole line.
constexpr std::size_t kMaxMountInfoBytes = 64 * 1024 * 1024;

bool IsOn(int fd, decltype(statfs::f_type) magic) {
  struct statfs info {};
  return ::fstatfs(fd, &info) == 0 && info.f_type == magic;
}

}  // namespace

// From the start to the end; /proc files report no size, so in chunks.
bool MountTableFile::ReadFrom(int fd, std::string& into) const {
  if (::lseek(fd, 0, SEEK_SET) != 0) return false;
  into.clear();
  char chunk[16384];
  while (true) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    into.append(chunk, static_cast<std::size_t>(got));
    if (into.size() > kMaxMountInfoBytes) {
      const auto last_newline = into.rfind('\n', kMaxMountInfoBytes);
      into.resize(last_newline == std::string::npos ? 0 : last_newline + 1);
      return true;
    }
  }
}

MountTableFile::Outcome MountTableFile::Refresh() {
  if (fd_ && fresh_) {
    pollfd watch{fd_.get(), POLLPRI, 0};
    // Nothing reported: the table is as it was. A failed poll proves
    // nothing, so the table is read again as after a change.
    if (::poll(&watch, 1, 0) == 0) return Outcome::kUnchanged;
    if (ReadFrom(fd_.get(), text_)) return Outcome::kChanged;
    fd_.reset();  // opened afresh below
  }

  UniqueFd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
  std::string text;
  if (!fd || !ReadFrom(fd.get(), text)) {
    fd_.reset();
    fresh_ = false;
    text_.clear();
    return Outcome::kMissing;
  }
  if (IsOn(fd.get(), PROC_SUPER_MAGIC)) {
    fd_ = std::move(fd);  // the kernel marks it from now on
  } else if (fresh_ && text == text_) {
    return Outcome::kUnchanged;
  }
  text_ = std::move(text);
  fresh_ = true;
  return Outcome::kChanged;
}

bool BlockDeviceList::Refresh() {
  if (dir_) {
    ::rewinddir(dir_.get());
  } else {
    dir_.reset(::opendir(dir_path_.c_str()));
  }
  scratch_.clear();
  if (dir_) {
    while (const dirent* entry = ::readdir(dir_.get())) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      scratch_.push_back({entry->d_name, entry->d_ino});
    }
    // Sysfs keeps its directory for good; any other tree (a fixture) may be
    // replaced whole, so it is opened afresh each time.
    if (!IsOn(::dirfd(dir_.get()), SYSFS_MAGIC)) dir_.reset();
  }
  std::sort(scratch_.begin(), scratch_.end());
  if (listed_ && scratch_ == entries_) return false;
  std::swap(scratch_, entries_);
  listed_ = true;
  return true;
}

std::vector<std::string> BlockDeviceList::Names() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const Entry& entry : entries_) names.push_back(entry.name);
  return names;
}

}  // namespace quorbel::linux_drives
