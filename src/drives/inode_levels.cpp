/*
 * Turns inode counts into a rounded-up used share, compares it with the limits and merges the
 * result into a verdict already judged on space. ApplyInodeLevels needs the verdict's state,
 * reason, limits and inodes filled in beforehand, since it ranks the inode level against that
 * state and may extend that reason. Missing counts pass through JudgeInodes as ok.
 */
#include "drives/inode_levels.h"

#include <algorithm>
#include <limits>

#include "drives/drive_states.h"
#include "drives/measure.h"

namespace quorbel {

int InodeCounts::UsedPercent() const {
  const std::uint64_t used_count = used();
  // Also keeps a total of 0 away from the divisions below.
  if (used_count >= total) return 100;
  if (total <= std::numeric_limits<std::uint64_t>::max() / 100) {
    const std::uint64_t hundredfold = used_count * 100;
    // 941 used of 1000: 94100 / 1000 is 94 with a remainder, so 95, which reaches a limit of 95.
    return static_cast<int>(hundredfold / total + (hundredfold % total != 0 ? 1 : 0));
  }
  // A table too large to multiply: counted in hundredths of it, rounded up.
  const std::uint64_t hundredth = total / 100;
  // The hundredth was rounded down, so a nearly full table can come out above 100; hence the cap.
  const std::uint64_t share = used_count / hundredth + (used_count % hundredth != 0 ? 1 : 0);
  return static_cast<int>(std::min<std::uint64_t>(share, 100));
}

std::optional<InodeCounts> InodesFrom(std::uint64_t total, std::uint64_t free) {
  if (total == 0) return std::nullopt;
  // The cap keeps the subtraction in used() from wrapping round.
  return InodeCounts{total, free > total ? total : free};
}

std::optional<InodeCounts> ShownInodes(const DriveFacts& facts) {
  if (!facts.reachable || facts.extended != ExtendedQuery::kOk) return std::nullopt;
  return InodesFrom(facts.space.inodes_total, facts.space.inodes_free);
}

InodeLevel JudgeInodes(const std::optional<InodeCounts>& inodes, std::int32_t warning_percent,
                       std::int32_t critical_percent) {
  if (!inodes) return InodeLevel::kOk;
  const int share = inodes->UsedPercent();
  // Critical goes first, as a share past both limits would otherwise stop at warning; a limit of 0
  // or less is off.
  if (critical_percent > 0 && share >= critical_percent) return InodeLevel::kCritical;
  if (warning_percent > 0 && share >= warning_percent) return InodeLevel::kWarning;
  return InodeLevel::kOk;
}

void ApplyInodeLevels(DriveVerdict& verdict) {
  const int space_rank = verdict.state == DriveState::kOk         ? 0
                         : verdict.state == DriveState::kWarning  ? 1
                         : verdict.state == DriveState::kCritical ? 2
                                                                  : -1;
  if (space_rank < 0) return;
  const InodeLimits& limits = verdict.limits.inodes;
  const InodeLevel level =
      JudgeInodes(verdict.inodes, limits.warning_percent, limits.critical_percent);
  // Relies on InodeLevel's order matching the space ranks above: ok 0, warning 1, critical 2.
  const int inode_rank = static_cast<int>(level);
  if (inode_rank == 0 || inode_rank < space_rank) return;
  const bool critical = level == InodeLevel::kCritical;
  const std::string reason =
      std::to_string(verdict.inodes->UsedPercent()) + "% of inodes used (" +
      (critical ? "critical limit " : "limit ") +
      std::to_string(critical ? limits.critical_percent : limits.warning_percent) + "%)";
  // Equal ranks are never 0 here, so the text before the comma comes from a space warning or
  // critical.
  verdict.reason = inode_rank == space_rank ? verdict.reason + ", " + reason : reason;
  verdict.state = critical ? DriveState::kCritical : DriveState::kWarning;
}

}  // namespace quorbel
