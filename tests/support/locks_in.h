// Drive locks in a directory the test chose, and no warning when it will
// not do: the test looks at the directory itself.
#pragma once

#include <string>
#include <utility>

#include "drives/linux/drive_locks.h"

namespace quorbel::testing {

inline linux_drives::DriveLocks LocksIn(std::string dir) {
  return linux_drives::DriveLocks({linux_drives::DriveLocks::Place{std::move(dir)}}, nullptr);
}

}  // namespace quorbel::testing
