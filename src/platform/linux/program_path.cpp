/*
 * Reads the kernel's link to the running executable and cuts the file name off.
 */
#include "platform/linux/program_path.h"

#include <unistd.h>

namespace quorbel {

std::string ProgramDirectory() {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0 || path[0] != '/') return "";
  const std::string exe(path, static_cast<std::size_t>(length));
  // Keeps the slash: /opt/q/prog gives /opt/q/.
  return exe.substr(0, exe.rfind('/') + 1);
}

}  // namespace quorbel
