// A filesystem that runs out of inodes is as full as one out of blocks: the
// inode counts a drive reports, and the inode levels it is judged by beside
// its space levels, the worse of the two states standing. A filesystem that
// keeps no inode counts (btrfs, vfat, many FUSE ones, every Windows drive)
// reports none and never reaches an inode level.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "drives/drive_source.h"

namespace quorbel {

struct DriveVerdict;
struct DriveFacts;

struct InodeCounts {
  std::uint64_t total = 0;  // never 0: a filesystem with none has no counts
  std::uint64_t free = 0;   // at most total
  std::uint64_t used() const { return total - free; }
  // Rounded up, so that one inode used is 1% and a full table alone is 100%.
  int UsedPercent() const;
  friend bool operator==(const InodeCounts&, const InodeCounts&) = default;
};

// The counts a drive's answer holds, when its filesystem keeps any.
std::optional<InodeCounts> ShownInodes(const DriveFacts& facts);

// The counts as a filesystem gives them, nothing when it gives none
// (total 0); a free count above the total (which no filesystem should
// give) is read as the total.
std::optional<InodeCounts> InodesFrom(std::uint64_t total, std::uint64_t free);

// The state of the inode table alone against a drive's inode levels:
// ok, warning or critical.
enum class InodeLevel { kOk, kWarning, kCritical };
InodeLevel JudgeInodes(const std::optional<InodeCounts>& inodes, std::int32_t warning_percent,
                       std::int32_t critical_percent);

// Judges the verdict's inodes against its limits and lets the worse state
// stand: the inode reason ("97% of inodes used (limit 95%)") replaces the
// space one when the inodes are worse and joins it when both are at the same
// level. Only a drive with figures (ok, warning or critical) is judged.
void ApplyInodeLevels(DriveVerdict& verdict);

}  // namespace quorbel
