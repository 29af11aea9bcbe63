/*
 * Moves, replaces and closes the held descriptor, with -1 standing for none.
 */
#include "platform/linux/unique_fd.h"

#include <unistd.h>

namespace quorbel {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) reset(std::exchange(other.fd_, -1));
  return *this;
}

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

bool UniqueFd::Close() {
  const bool ok = fd_ < 0 || ::close(fd_) == 0;
  // Given up even when close failed: Linux has freed the number by then.
  fd_ = -1;
  return ok;
}

}  // namespace quorbel
