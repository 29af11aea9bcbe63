#include "settings/linux/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/deferred_signals.h"
#include "platform/linux/system_text.h"
#include "platform/linux/unique_fd.h"
#include "settings/program_files.h"

namespace quorbel {
namespace {

ReadStatus Unreadable(const char* why, std::string* reason) {
  if (reason != nullptr) *reason = why;
  return ReadStatus::kFailed;
}

ReadStatus Unreadable(int error, std::string* reason) {
  if (reason != nullptr) *reason = SystemErrorText(error);
  return ReadStatus::kFailed;
}

}  // namespace

ReadStatus ReadWholeFile(const std::string& path, std::string& contents, std::string* reason) {
  contents.clear();
  // Looking first keeps us from ever opening a FIFO or a device: opening
  // one can block, or do something to the device.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return errno == ENOENT ? ReadStatus::kMissing : Unreadable(errno, reason);
  }
  if (!S_ISREG(status.st_mode)) return Unreadable("not a regular file", reason);
  // Something else may have taken the file's place since: never wait on it.
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return errno == ENOENT ? ReadStatus::kMissing : Unreadable(errno, reason);
  return ReadOpenFile(file.get(), contents, reason);
}

ReadStatus ReadOpenFile(int file, std::string& contents, std::string* reason) {
  contents.clear();
  struct stat status {};
  if (::fstat(file, &status) != 0) return Unreadable(errno, reason);
  if (!S_ISREG(status.st_mode)) return Unreadable("not a regular file", reason);
  char buffer[65536];
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(file, buffer, sizeof buffer, offset);
    if (got == 0) return ReadStatus::kOk;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      contents.clear();
      return Unreadable(errno, reason);
    }
    if (contents.size() + static_cast<std::size_t>(got) > kMaxReadSize) {
      contents.clear();
      return Unreadable(EFBIG, reason);
    }
    contents.append(buffer, static_cast<std::size_t>(got));
    offset += got;
  }
}

namespace {

constexpr int kMaxLinkHops = 40;  // as many as the kernel follows

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// A link to a shared file or another program's log must go on pointing at
// the file that is updated, not be replaced by a file of its own.
std::string LinkTarget(std::string path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    char target[4096];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    // Not a link (or nothing there): this is the name.
    if (length < 0) return path;
    if (length == 0 || static_cast<std::size_t>(length) == sizeof target) return {};
    std::string next(target, static_cast<std::size_t>(length));
    // A relative link is relative to the directory it stands in.
    if (next.front() != '/') next.insert(0, DirectoryOf(path));
    path = std::move(next);
  }
  return {};
}

namespace {

// Hands the failure's reason, errno as it stands, to whoever asked for it.
ReplaceResult Failed(ReplaceResult result, int error, std::string* reason) {
  if (reason != nullptr) *reason = SystemErrorText(error);
  return result;
}

// A FIFO or a device cannot be replaced by a file: the bytes go into it.
ReplaceResult WriteInPlace(UniqueFd& file, std::string_view bytes, std::string* reason) {
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return Failed(ReplaceResult::kWriteFailed, errno, reason);
  }
  return WriteAll(file.get(), bytes) && file.Close()
             ? ReplaceResult::kOk
             : Failed(ReplaceResult::kWriteFailed, errno, reason);
}

// The new file takes over the old one's owner, group, mode, ACL and other
// extended attributes, so that a run as root in a user's folder leaves the
// user's files the user's, and a shared file stays shared. What cannot be
// carried over (another's file, not run as root) fails the replacement: the
// old file stays, and the reason says what would have been lost.
bool KeepAttributes(int file, const std::string& original, const struct stat& existing,
                    std::string* reason) {
  const auto failed = [reason](const char* what, int error) {
    if (reason != nullptr)
      *reason = std::string("cannot keep its ") + what + ": " + SystemErrorText(error);
    return false;
  };
  struct stat made {};
  if (::fstat(file, &made) != 0) return failed("owner", errno);
  if ((made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) &&
      ::fchown(file, existing.st_uid, existing.st_gid) != 0) {
    return failed(made.st_uid != existing.st_uid ? "owner" : "group", errno);
  }
  // After the owner: a change of owner clears the set-id bits.
  if (::fchmod(file, existing.st_mode & 07777) != 0) return failed("mode", errno);
  std::vector<char> names(1024);
  ssize_t length = 0;
  for (;;) {
    length = ::listxattr(original.c_str(), names.data(), names.size());
    if (length >= 0) break;
    if (errno == ENOTSUP) return true;  // a file system without them
    if (errno != ERANGE) return failed("extended attributes", errno);
    names.resize(names.size() * 4);
  }
  std::vector<char> value;
  std::vector<char> present;
  for (const char* name = names.data(); name < names.data() + length;
       name += std::strlen(name) + 1) {
    ssize_t size = ::getxattr(original.c_str(), name, nullptr, 0);
    if (size < 0) return failed("extended attributes", errno);
    value.resize(static_cast<std::size_t>(size) + 1);
    size = ::getxattr(original.c_str(), name, value.data(), value.size());
    if (size < 0) return failed("extended attributes", errno);
    // One the new file was given already (a security label) needs no rights.
    present.resize(value.size());
    const ssize_t there = ::fgetxattr(file, name, present.data(), present.size());
    if (there == size && std::equal(value.begin(), value.begin() + size, present.begin())) continue;
    if (::fsetxattr(file, name, value.data(), static_cast<std::size_t>(size), 0) != 0) {
      return failed(
          std::strcmp(name, "system.posix_acl_access") == 0 ? "ACL" : "extended attributes", errno);
    }
  }
  return true;
}

}  // namespace

ReplaceResult CheckReplaceable(const std::string& path, std::string* reason) {
  const std::string target = LinkTarget(path);
  if (target.empty()) return Failed(ReplaceResult::kCannotCreate, ELOOP, reason);
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    // The same two tests as ReplaceFileContents, in the same order.
    if (S_ISREG(existing.st_mode) && (existing.st_mode & 0222) == 0) {
      return Failed(ReplaceResult::kCannotCreate, EACCES, reason);
    }
    UniqueFd probe(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (probe.get() < 0) return Failed(ReplaceResult::kCannotCreate, errno, reason);
    if (!S_ISREG(existing.st_mode)) return ReplaceResult::kOk;
  }
  // The temporary file and the rename need the directory.
  const std::string directory = DirectoryOf(target);
  const char* where = directory.empty() ? "." : directory.c_str();
  if (::faccessat(AT_FDCWD, where, W_OK | X_OK, AT_EACCESS) != 0) {
    return Failed(ReplaceResult::kCannotCreate, errno, reason);
  }
  return ReplaceResult::kOk;
}

ReplaceResult ReplaceFileContents(const std::string& path, std::string_view bytes,
                                  std::string* reason) {
  const std::string target = LinkTarget(path);
  if (target.empty()) return Failed(ReplaceResult::kCannotCreate, ELOOP, reason);
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists) {
    // A file its owner made read-only stays as it is, though its directory
    // would let us rename another over it: that is how settings are frozen.
    // Root may open it for writing all the same, and a scheduled run as root
    // must not thaw it, so no write bit at all is enough to leave it alone.
    if (S_ISREG(existing.st_mode) && (existing.st_mode & 0222) == 0) {
      return Failed(ReplaceResult::kCannotCreate, EACCES, reason);
    }
    // Trying to open it answers for read-only mounts and for a file only
    // others may write, where the permission bits alone say nothing.
    // Opening without truncating changes nothing; not blocking keeps a FIFO
    // without reader from stalling the run.
    UniqueFd probe(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (probe.get() < 0) return Failed(ReplaceResult::kCannotCreate, errno, reason);
    if (!S_ISREG(existing.st_mode)) return WriteInPlace(probe, bytes, reason);
  }
  // A signal that would end the program waits until the file is whole or
  // the old one is back as it was, so that no temporary file is left.
  const DeferredSignals deferred;
  // Beside the target, not the link, so that the rename stays within one
  // filesystem. The temporary name is unique per process, so two copies of
  // the program closing at once each rename a whole file of their own.
  const std::string temporary = target + "." + std::to_string(::getpid()) + ".tmp";
  ::unlink(temporary.c_str());  // a leftover of an earlier process with our number
  UniqueFd file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0666));
  if (file.get() < 0) return Failed(ReplaceResult::kCannotCreate, errno, reason);
  if (exists && !KeepAttributes(file.get(), target, existing, reason)) {
    ::unlink(temporary.c_str());
    return ReplaceResult::kCannotCreate;
  }
  if (!WriteAll(file.get(), bytes) || ::fsync(file.get()) != 0 || !file.Close()) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return Failed(ReplaceResult::kWriteFailed, error, reason);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return Failed(ReplaceResult::kCannotCreate, error, reason);
  }
  return ReplaceResult::kOk;
}

}  // namespace quorbel
