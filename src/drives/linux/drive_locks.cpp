#include "drives/linux/drive_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace quorbel::linux_drives {
namespace {

// FNV-1a: a mount point of any length in a name of fixed length.
std::uint64_t HashOf(const char* text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char* c = text; *c != '\0'; ++c) {
    hash ^= static_cast<unsigned char>(*c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

bool IsPrivateDirOf(int fd, uid_t user) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == user &&
         (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

}  // namespace

DriveLocks DriveLocks::ForUser() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return DriveLocks(std::string(runtime) + "/quorbel");
  const uid_t user = ::geteuid();
  char path[64];
  // A session-less run (cron) finds the same directory as the user's
  // desktop when the system keeps one for the user.
  std::snprintf(path, sizeof path, "/run/user/%u", static_cast<unsigned>(user));
  const UniqueFd user_run(::open(path, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (user_run && IsPrivateDirOf(user_run.get(), user))
    return DriveLocks(std::string(path) + "/quorbel");
  std::snprintf(path, sizeof path, "/tmp/quorbel-%u", static_cast<unsigned>(user));
  return DriveLocks(path);
}

bool DriveLocks::OpenDir() {
  if (dir_) return true;
  if (dir_refused_ || dir_path_.empty()) return false;
  if (::mkdir(dir_path_.c_str(), 0700) != 0 && errno != EEXIST) {
    dir_refused_ = true;
    return false;
  }
  // Whoever made it, it is used only as a private directory of ours: in a
  // shared /tmp another user may have put a directory or a link there first.
  UniqueFd dir(::open(dir_path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir || !IsPrivateDirOf(dir.get(), ::geteuid())) {
    dir_refused_ = true;
    return false;
  }
  dir_ = std::move(dir);
  return true;
}

DriveLocks::Attempt DriveLocks::TryLock(const ListedMount& mount) {
  Attempt attempt;
  if (mount.mount_point == nullptr || !OpenDir()) return attempt;
  char name[64];
  std::snprintf(name, sizeof name, "drive-%llu-%016llx.lock",
                static_cast<unsigned long long>(mount.mount_id),
                static_cast<unsigned long long>(HashOf(mount.mount_point)));
  // The files stay: removing one while a stuck child holds it would let the
  // next run lock a new file of the same name.
  UniqueFd lock(::openat(dir_.get(), name, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!lock) return attempt;
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) attempt.outcome = Outcome::kHeld;
    return attempt;
  }
  attempt.outcome = Outcome::kTaken;
  attempt.lock = std::move(lock);
  return attempt;
}

}  // namespace quorbel::linux_drives
