// Linux has no drive letters: this source gives them out from the mount table
// and sysfs, and measures through statvfs.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "drives/drive_source.h"

namespace quorbel {

struct LinuxDrive {
  DriveTypeCode type = kDriveNoRootDir;
  std::string mount_point;  // empty when the device is present but not mounted
};

using LinuxDriveLetters = std::array<LinuxDrive, DriveCount>;

// Letters for one mount table (the text of /proc/self/mountinfo), with the
// block devices' facts read from the sysfs tree at sys_root ("/sys" on a
// real machine). Reads nothing of any mounted filesystem.
LinuxDriveLetters AssignDriveLetters(std::string_view mountinfo, const std::string& sys_root);

class LinuxDriveSource : public DriveSource {
 public:
  // root is "/" on a real machine; tests give a fixture tree holding
  // proc/self/mountinfo and sys/.
  explicit LinuxDriveSource(std::string root = "/");

  void BeginScan() override;
  DriveTypeCode DriveType(std::uint8_t index) override;
  bool RootReachable(std::uint8_t index) override;
  ExtendedQuery QueryExtended(std::uint8_t index, DiskSpace& space) override;
  std::int32_t LegacySize(std::uint8_t drive_number) override;
  std::int32_t LegacyFree(std::uint8_t drive_number) override;

  const LinuxDriveLetters& letters() const { return letters_; }

 private:
  std::string root_;
  LinuxDriveLetters letters_{};
};

}  // namespace quorbel
