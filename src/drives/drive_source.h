// The one way the drive survey reaches the operating system. Windows answers
// with its own drive calls, Linux with the mount table; tests with a fake.
#pragma once

#include <cstdint>

namespace quorbel {

// Type codes exactly as the Windows drive-type query numbers them; every
// source, Linux included, speaks in these.
using DriveTypeCode = std::int32_t;
inline constexpr DriveTypeCode kDriveUnknown = 0;
inline constexpr DriveTypeCode kDriveNoRootDir = 1;
inline constexpr DriveTypeCode kDriveRemovable = 2;
inline constexpr DriveTypeCode kDriveFixed = 3;
inline constexpr DriveTypeCode kDriveRemote = 4;
inline constexpr DriveTypeCode kDriveCdrom = 5;
inline constexpr DriveTypeCode kDriveRamDisk = 6;

// Letters A to Z; index 0 is A. The survey's own names (DriveCount,
// DriveTable) are kept as the survey has always spelled them; the k-names
// above are the system's type codes.
inline constexpr std::uint8_t DriveCount = 26;

struct DiskSpace {
  std::uint64_t total_bytes = 0;
  std::uint64_t available_bytes = 0;  // what the calling user may still use
  // Every free byte, the part kept for the system's administrator included,
  // as df counts it; the monitoring check's figures start from it.
  std::uint64_t free_bytes = 0;
  // The inode table, where the filesystem keeps counts (Linux); 0 and 0
  // where it keeps none.
  std::uint64_t inodes_total = 0;
  std::uint64_t inodes_free = 0;
};

// Outcome of the extended free-space query, which on Windows is looked up in
// the system library at run time on every call.
enum class ExtendedQuery {
  kLibraryMissing,  // the system library did not load
  kEntryMissing,    // the library has no extended query: use the legacy one
  kFailed,          // the query itself reported an error
  kOk,
};

class DriveSource {
 public:
  virtual ~DriveSource() = default;

  // Called once at the start of every scan, before the letters are asked;
  // a source whose letters can change (Linux mounts) takes its picture here.
  virtual void BeginScan() {}

  virtual DriveTypeCode DriveType(std::uint8_t index) = 0;
  // Can the drive's root directory be reached (medium present and ready)?
  virtual bool RootReachable(std::uint8_t index) = 0;
  // Asked only right after RootReachable said false for the same letter, on
  // the same thread: is that because the drive holds no medium (an empty
  // card reader, an optical drive with no disc)? Such a drive is normal, not
  // a failing one.
  virtual bool NoMedium(std::uint8_t /*index*/) { return false; }
  virtual ExtendedQuery QueryExtended(std::uint8_t index, DiskSpace& space) = 0;
  // The legacy cluster-based query: byte counts as signed 32-bit values,
  // -1 when the query fails. drive_number 1 is A.
  virtual std::int32_t LegacySize(std::uint8_t drive_number) = 0;
  virtual std::int32_t LegacyFree(std::uint8_t drive_number) = 0;
};

}  // namespace quorbel
