/*
 * Turns errno values into text or into a yes or no about shortage, and finds the home directory in
 * the environment or else the password database.
 */
#include "platform/linux/system_text.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace quorbel {

std::string SystemErrorText(int error) {
  char buffer[256];
  // The GNU strerror_r: the text may be a constant rather than the buffer.
  return ::strerror_r(error, buffer, sizeof buffer);
}

bool SystemIsShort(int error) {
  return error == EMFILE || error == ENFILE || error == ENOMEM || error == EAGAIN;
}

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0) size = 16384;
  std::vector<char> buffer(static_cast<std::size_t>(size));
  passwd entry{};
  passwd* found = nullptr;
  // ERANGE means the entry did not fit, so the buffer doubles and the call repeats, until it holds
  // 1 MiB or more; other failures leave found null.
  while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < (std::size_t{1} << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') return "";
  return found->pw_dir;
}

}  // namespace quorbel
