// The drive survey's view of Windows: the drive-type, existence and
// free-space calls, exactly as the program has always made them.
#pragma once

#include "drives/drive_source.h"

namespace quorbel {

class Win32DriveSource : public DriveSource {
 public:
  DriveTypeCode DriveType(std::uint8_t index) override;
  bool RootReachable(std::uint8_t index) override;
  // The system's last error from RootReachable on this thread: "not ready",
  // "no media" or no root path at all on a removable or CD drive is an
  // empty drive.
  bool NoMedium(std::uint8_t index) override;
  // Loads the system library and looks the extended query up on every call;
  // nothing is cached, and the library is released on every path.
  ExtendedQuery QueryExtended(std::uint8_t index, DiskSpace& space) override;
  std::int32_t LegacySize(std::uint8_t drive_number) override;
  std::int32_t LegacyFree(std::uint8_t drive_number) override;
};

}  // namespace quorbel
