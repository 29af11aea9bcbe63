// A descriptor the system makes ready when something happened, for an event
// loop to watch without asking again and again: what it polls for, and what
// to call once it is ready, which reads whatever is waiting and says whether
// any of it mattered.
#pragma once

#include <functional>
#include <vector>

namespace quorbel {

struct DescriptorNotice {
  int fd = -1;          // -1: this notice never comes
  bool urgent = false;  // POLLPRI (the mount table's change mark) rather than POLLIN
  // Empty when every readiness matters and nothing need be read.
  std::function<bool()> drain;
};

using DescriptorNotices = std::vector<DescriptorNotice>;

}  // namespace quorbel
