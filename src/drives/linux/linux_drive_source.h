// Linux has no drive letters: this source gives them out from the mount table
// and sysfs, keeps them in a LetterMemory, and measures through statfs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drives/drive_source.h"
#include "drives/letter_memory.h"
#include "drives/linux/change_watch.h"
#include "drives/linux/drive_letters.h"
#include "drives/linux/mount_point_space.h"
#include "drives/linux/sysfs_block.h"

namespace quorbel {

class LinuxDriveSource : public DriveSource {
 public:
  // root is "/" on a real machine; tests give a fixture tree holding
  // proc/self/mountinfo, sys/ and dev/. The memory must outlive the source.
  LinuxDriveSource(std::string root, LetterMemory& memory);

  // Recalls the remembered letters, and takes a new picture only when the
  // mount table, the list of block devices or the remembered letters have
  // changed since the last one (and at the first scan).
  void BeginScan() override;
  DriveTypeCode DriveType(std::uint8_t index) override;
  // A mount point is reachable when statfs answers for it and the mount
  // found there is the one the table listed (StatMountPoint); the answer is
  // kept for the QueryExtended of the same letter that follows, and for
  // nothing else.
  bool RootReachable(std::uint8_t index) override;
  // A removable or optical drive with nothing of it mounted: an empty card
  // reader or drive, or a medium nobody mounted.
  bool NoMedium(std::uint8_t index) override;
  ExtendedQuery QueryExtended(std::uint8_t index, DiskSpace& space) override;
  std::int32_t LegacySize(std::uint8_t drive_number) override;
  std::int32_t LegacyFree(std::uint8_t drive_number) override;

  // What the last measurement on the spot came to, failures included: why a
  // drive answered RootReachable with false.
  linux_drives::MountReading last_reading() const { return last_reading_; }

  const LinuxDriveLetters& letters() const { return letters_; }
  // The letter's mount as the picture listed it, for measuring; it points
  // into letters() and holds until the next BeginScan.
  linux_drives::ListedMount Listed(std::uint8_t index) const;

 private:
  struct Measured {
    std::uint8_t index = 0;
    DiskSpace space;
  };

  void TakePicture();

  std::string root_;
  LetterMemory& memory_;
  std::vector<RememberedLetter> remembered_;  // as the last picture left them
  linux_drives::MountTableFile mount_table_;
  linux_drives::BlockDeviceList block_devices_;
  linux_drives::RememberedSysBlock sys_;
  bool have_picture_ = false;
  bool ids_known_ = false;  // the picture's mount IDs are the kernel's
  LinuxDriveLetters letters_{};
  std::optional<Measured> measured_;
  linux_drives::MountReading last_reading_;
};

}  // namespace quorbel
