// A drive source whose drives are whatever a test says, and which counts
// what the survey asked of it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "drives/drive_source.h"

namespace quorbel::testing {

struct FakeDrive {
  DriveTypeCode type = kDriveNoRootDir;
  bool reachable = false;
  bool no_medium = false;  // what NoMedium says when the root is not reachable
  ExtendedQuery extended = ExtendedQuery::kOk;
  DiskSpace space;
  std::int32_t legacy_size = -1;
  std::int32_t legacy_free = -1;
};

class FakeDriveSource : public DriveSource {
 public:
  std::array<FakeDrive, DriveCount> drives{};
  int scans = 0;
  std::array<int, DriveCount> reach_calls{};
  std::array<int, DriveCount> extended_calls{};

  FakeDrive& operator[](char letter) { return drives[static_cast<std::size_t>(letter - 'A')]; }
  int reach_total() const { return Sum(reach_calls); }
  int extended_total() const { return Sum(extended_calls); }

  void BeginScan() override { ++scans; }
  DriveTypeCode DriveType(std::uint8_t index) override { return drives[index].type; }
  bool RootReachable(std::uint8_t index) override {
    ++reach_calls[index];
    return drives[index].reachable;
  }
  bool NoMedium(std::uint8_t index) override { return drives[index].no_medium; }
  ExtendedQuery QueryExtended(std::uint8_t index, DiskSpace& space) override {
    ++extended_calls[index];
    const FakeDrive& drive = drives[index];
    if (drive.extended == ExtendedQuery::kOk) space = drive.space;
    return drive.extended;
  }
  std::int32_t LegacySize(std::uint8_t drive_number) override {
    return drives[drive_number - 1u].legacy_size;
  }
  std::int32_t LegacyFree(std::uint8_t drive_number) override {
    return drives[drive_number - 1u].legacy_free;
  }

 private:
  static int Sum(const std::array<int, DriveCount>& counts) {
    int total = 0;
    for (int n : counts) total += n;
    return total;
  }
};

// A mounted, measurable drive of the given type and size in bytes.
inline FakeDrive MountedDrive(DriveTypeCode type, std::uint64_t total, std::uint64_t available) {
  FakeDrive drive;
  drive.type = type;
  drive.reachable = true;
  drive.space = {total, available};
  return drive;
}

}  // namespace quorbel::testing
