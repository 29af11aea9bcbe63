// The letters of one mount table as a machine seen for the first time has
// them (nothing remembered): D: onwards in the rules' order, with the block
// devices' facts read from the sysfs tree at sys_root and udev's links in
// the "dev" beside it. For tests, fuzzing and benchmarks that look at the
// rules alone, without a source or a settings file.
#pragma once

#include <string>
#include <string_view>

#include "drives/linux/drive_letters.h"
#include "drives/linux/lasting_letters.h"
#include "drives/linux/sysfs_block.h"

namespace quorbel::testing {

inline LinuxDriveLetters FirstLetters(std::string_view mountinfo, const std::string& sys_root) {
  linux_drives::RememberedSysBlock sys(sys_root);
  LetterChanges unused;
  return GiveLastingLetters(SurveyDrives(mountinfo, sys, sys.DiskNames(), sys_root + "/../dev"), {},
                            0, unused);
}

}  // namespace quorbel::testing
