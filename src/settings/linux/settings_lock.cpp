#include "settings/linux/settings_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "settings/linux/file_io.h"

namespace quorbel {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

SettingsLock SettingsLock::Take(const std::string& path, std::chrono::milliseconds patience) {
  using Clock = std::chrono::steady_clock;
  SettingsLock lock;
  lock.patience_ = patience;
  const std::string target = LinkTarget(path);
  if (target.empty()) return lock;
  const Clock::time_point deadline = Clock::now() + patience;
  // Short sleeps first: a holder is usually done within a write.
  std::chrono::milliseconds pause{1};
  for (;;) {
    // Looking first keeps us from opening a FIFO or a device, which can block.
    struct stat named {};
    if (::stat(target.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) return lock;
    // Read access is all a lock needs, so a file the user may read but not
    // write is still waited for.
    UniqueFd file(
        ::open(target.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (file.get() < 0) return lock;
    struct stat held {};
    if (::fstat(file.get(), &held) != 0 || !S_ISREG(held.st_mode)) return lock;
    while (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) return lock;  // no locks here (ENOLCK): nothing to wait for
      if (Clock::now() >= deadline) {
        lock.timed_out_ = true;
        return lock;
      }
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds{32});
    }
    // The holder before us may have replaced the file: then this lock is on
    // a file nobody reads any more, and the new one is the lock.
    if (::stat(target.c_str(), &named) == 0 && SameFile(named, held)) {
      lock.file_ = std::move(file);
      return lock;
    }
  }
}

std::string SettingsLock::Failure() const {
  if (!timed_out_) return {};
  return "another run of the program has held the file for more than " +
         std::to_string(patience_.count() / 1000) + " seconds; nothing was written";
}

}  // namespace quorbel
