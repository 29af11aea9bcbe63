// The levels a listed drive is judged by: a warning level and a critical
// level, each a used share, a free-space floor, or both (then both must
// hold). Plain values: the settings read them, the survey compares.
#pragma once

#include <array>
#include <cstdint>

#include "drives/drive_source.h"

namespace quorbel {

struct LevelLimit {
  std::int32_t used_percent = 0;  // reached at this share used, 1 to 100; 0 is off
  std::uint64_t free_below = 0;   // reached with fewer free bytes than this; 0 is off
  bool on() const { return used_percent > 0 || free_below > 0; }
  friend bool operator==(const LevelLimit&, const LevelLimit&) = default;
};

// The inode levels: a used share of the inode table, 1 to 100; 0 is off.
struct InodeLimits {
  std::int32_t warning_percent = 0;
  std::int32_t critical_percent = 0;
  bool on() const { return warning_percent > 0 || critical_percent > 0; }
  friend bool operator==(const InodeLimits&, const InodeLimits&) = default;
};

struct DriveLimits {
  LevelLimit warning;
  LevelLimit critical;
  InodeLimits inodes;
  friend bool operator==(const DriveLimits&, const DriveLimits&) = default;
};

// One drive's limits per letter, A to Z.
using LimitsByLetter = std::array<DriveLimits, DriveCount>;

}  // namespace quorbel
