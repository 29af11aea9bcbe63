#include "drives/linux/drive_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "messages/standard_error.h"
#include "platform/linux/system_text.h"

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

std::string ParentOf(const std::string& dir) {
  const std::size_t slash = dir.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string() : dir.substr(0, slash);
}

}  // namespace

DriveLocks DriveLocks::ForUser(std::FILE* warnings) {
  std::vector<Place> places;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/')
    places.push_back({std::string(runtime) + "/quorbel"});
  const uid_t user = ::geteuid();
  const std::string id = std::to_string(static_cast<unsigned>(user));
  // A session-less run (cron) finds the same directory as the user's
  // desktop when the system keeps one for the user.
  const std::string user_run = "/run/user/" + id;
  const UniqueFd run_dir(::open(user_run.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (run_dir && IsPrivateDirOf(run_dir.get(), user)) places.push_back({user_run + "/quorbel"});
  places.push_back({"/tmp/quorbel-" + id});
  // Where the shared places are taken: a directory only the user can write.
  // The same for every run of the user, as it must be for the locks to meet.
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/') {
    places.push_back({std::string(cache) + "/quorbel", true});
  } else if (const std::string home = HomeDirectory(); !home.empty()) {
    places.push_back({home + "/.cache/quorbel", true});
  }
  return DriveLocks(std::move(places), warnings);
}

DriveLocks::Opened DriveLocks::OpenDir(std::string& reason) {
  if (dir_) return Opened::kOpen;
  while (next_place_ < places_.size()) {
    const Place& place = places_[next_place_];
    if (::mkdir(place.dir.c_str(), 0700) != 0 && errno == ENOENT && place.make_parent) {
      ::mkdir(ParentOf(place.dir).c_str(), 0700);
      ::mkdir(place.dir.c_str(), 0700);
    }
    // Whoever made it, it is used only as a private directory of ours: in a
    // shared /tmp another user may have put a directory, a link or a file
    // there first.
    UniqueFd dir(::open(place.dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // Short of descriptors or memory, the place is not at fault: it is
    // tried again next time, and the drive is not measured meanwhile.
    if (!dir && SystemIsShort(errno)) {
      reason = "open: " + SystemErrorText(errno);
      return Opened::kRefused;
    }
    if (dir && IsPrivateDirOf(dir.get(), ::geteuid())) {
      dir_ = std::move(dir);
      return Opened::kOpen;
    }
    ++next_place_;
    if (next_place_ == places_.size() && warnings_ != nullptr) {
      std::string tried;
      for (const Place& each : places_) tried += (tried.empty() ? "" : ", ") + each.dir;
      SayOnStandardError("no directory of this user's own for the drive locks (tried " + tried +
                             "); a drive that does not answer may keep one process of every run",
                         warnings_);
    }
  }
  return Opened::kNowhere;
}

DriveLocks::Attempt DriveLocks::TryLock(const ListedMount& mount) {
  Attempt attempt;
  if (mount.mount_point == nullptr) return attempt;
  switch (OpenDir(attempt.reason)) {
    case Opened::kOpen:
      break;
    case Opened::kNowhere:
      return attempt;
    case Opened::kRefused:
      attempt.outcome = Outcome::kRefused;
      return attempt;
  }
  char name[64];
  std::snprintf(name, sizeof name, "drive-%llu-%016llx.lock",
                static_cast<unsigned long long>(mount.mount_id),
                static_cast<unsigned long long>(HashOf(mount.mount_point)));
  // The files stay: removing one while a stuck child holds it would let the
  // next run lock a new file of the same name.
  UniqueFd lock(::openat(dir_.get(), name, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!lock) {
    if (SystemIsShort(errno)) {
      attempt.outcome = Outcome::kRefused;
      attempt.reason = "open: " + SystemErrorText(errno);
    }
    return attempt;
  }
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) attempt.outcome = Outcome::kHeld;
    return attempt;
  }
  attempt.outcome = Outcome::kTaken;
  attempt.lock = std::move(lock);
  return attempt;
}

}  // namespace quorbel::linux_drives
