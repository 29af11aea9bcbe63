#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux/program_path.h"
#include "platform/linux/system_text.h"
#include "settings/linux/settings_to_read.h"
#include "settings/program_files.h"
#include "settings/settings.h"

namespace quorbel {
namespace {

// File systems whose permission checks the kernel makes itself, with the
// same rules for asking as for doing: read-only mounts, ACLs, root's
// privileges and immutable files all answer alike either way.
bool KernelDecidesPermissions(const std::string& directory) {
  struct statfs status {};
  if (::statfs(directory.c_str(), &status) != 0) return false;
  switch (static_cast<unsigned long>(status.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case SQUASHFS_MAGIC:
    case ISOFS_SUPER_MAGIC:
    case MSDOS_SUPER_MAGIC:
    case EXFAT_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

// Creating a file is the only answer a FUSE or network file system cannot
// get wrong: its server decides, and may refuse what the kernel allowed.
bool CreatingAFileWorksIn(const std::string& directory) {
  const std::string probe = directory + ".quorbel-probe-" + std::to_string(::getpid());
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

// Whether the files can be created and renamed over each other there. Asked
// with the effective ids, which are the ones a create goes by. A file
// created and removed at every run would cost two changes to the directory,
// so that is done only where asking is not enough.
bool CanCreateFilesIn(const std::string& directory) {
  if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
  return KernelDecidesPermissions(directory) || CreatingAFileWorksIn(directory);
}

// The user's configuration directory, $XDG_CONFIG_HOME or ~/.config; empty
// when there is no home to find it in.
std::string ConfigBase() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    return xdg;
  }
  if (const std::string home = HomeDirectory(); !home.empty()) return home + "/.config";
  return "";
}

bool IsFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string ConfigDirectory() {
  const std::string base = ConfigBase();
  if (base.empty()) return "";
  ::mkdir(base.c_str(), 0700);
  const std::string directory = base + "/quorbel/";
  ::mkdir(directory.c_str(), 0700);
  return directory;
}

}  // namespace

std::string SettingsFileToRead() {
  std::string directory = ProgramDirectory();
  if (directory.empty()) directory = "./";
  if (const std::string beside = directory + kSettingsFileName; IsFile(beside)) return beside;
  const std::string base = ConfigBase();
  if (base.empty()) return "";
  if (const std::string config = base + "/quorbel/" + kSettingsFileName; IsFile(config)) {
    return config;
  }
  return "";
}

ProgramFiles LocateProgramFiles() {
  std::string directory = ProgramDirectory();
  if (directory.empty()) directory = "./";
  if (!CanCreateFilesIn(directory)) {
    if (std::string config = ConfigDirectory(); !config.empty()) directory = config;
  }
  return {directory + kSettingsFileName, directory + kLogFileName};
}

}  // namespace quorbel
