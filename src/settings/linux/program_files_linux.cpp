#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux/program_path.h"
#include "platform/linux/system_text.h"
#include "settings/program_files.h"
#include "settings/settings.h"

namespace quorbel {
namespace {

// Permission bits say nothing for root on a read-only mount: try it.
bool CanCreateFilesIn(const std::string& directory) {
  const std::string probe = directory + ".quorbel-probe-" + std::to_string(::getpid());
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

std::string ConfigDirectory() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else if (const std::string home = HomeDirectory(); !home.empty()) {
    base = home + "/.config";
  } else {
    return "";
  }
  ::mkdir(base.c_str(), 0700);
  const std::string directory = base + "/quorbel/";
  ::mkdir(directory.c_str(), 0700);
  return directory;
}

}  // namespace

ProgramFiles LocateProgramFiles() {
  std::string directory = ProgramDirectory();
  if (directory.empty()) directory = "./";
  if (!CanCreateFilesIn(directory)) {
    if (std::string config = ConfigDirectory(); !config.empty()) directory = config;
  }
  return {directory + kSettingsFileName, directory + kLogFileName};
}

}  // namespace quorbel
