/*
 * Judges drives against their limits and words the outcome. JudgeDrives takes the lettered table
 * and JudgeFilesystem a single named filesystem; on both paths a drive without figures is settled
 * first by JudgeWithoutFigures, the others by JudgeFigures, and the inode levels are applied last,
 * to a verdict that already has its state. The two paths compare differently, by whole per cent or
 * by bytes, and each has its own function that gives a level in used bytes for graphs. A change to
 * one comparison therefore needs the same change in its counterpart.
 */
#include "drives/drive_states.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include "messages/errors.h"

namespace quorbel {
namespace {

// Splitting off the hundreds avoids the overflow of total * percent and still gives the exact
// share rounded down: 250 at 90 is 2 * 90 plus 50 * 90 / 100, so 225. The percent must not be
// negative, as the cast would make it huge; the callers test for above zero first.
std::uint64_t ShareOf(std::uint64_t total, std::int32_t percent) {
  const auto p = static_cast<std::uint64_t>(percent);
  return total / 100 * p + total % 100 * p / 100;
}

// "90%", "under 10 GB free", "90% and under 10 GB free".
std::string LimitText(const LevelLimit& level) {
  std::string text;
  if (level.used_percent > 0) text = std::to_string(level.used_percent) + "%";
  if (level.free_below > 0) {
    if (!text.empty()) text += " and ";
    text += "under " + ReadableBytes(level.free_below) + " free";
  }
  return text;
}

// The bytes at a share of the room, rounded down.
std::uint64_t FloorShareOf(std::uint64_t room, std::int32_t percent) {
  return ShareOf(room, percent);
}

// Each part that is set can veto the level, so with both set both must hold. The share is compared
// in bytes and must be exceeded: with a room of 1000 and 90%, 900 used bytes do not reach the
// level and 901 do.
bool DfLevelReached(const LevelLimit& level, const DfFigures& df) {
  if (!level.on()) return false;
  if (level.used_percent > 0 && df.used <= FloorShareOf(df.room(), level.used_percent))
    return false;
  if (level.free_below > 0 && df.available >= level.free_below) return false;
  return true;
}

std::string FiguresText(const DriveVerdict& verdict, bool with_free) {
  std::string text = std::to_string(verdict.used_share.value_or(0)) + "% used";
  if (with_free && verdict.bytes) text += ", " + ReadableBytes(verdict.bytes->free) + " free";
  return text;
}

// The window's words for a drive that gave no figures, in the system's
// words where it gave any.
std::string SlotReason(const DriveSlot& slot) {
  switch (slot.condition) {
    case SlotCondition::kNoAnswer:
      return NoAnswerReason(kAnswerDeadlineMs);
    case SlotCondition::kLibraryMissing:
      return UnreadableReason(std::string(kKernelLibrary) + " did not load");
    case SlotCondition::kUnreadable:
      return UnreadableReason(slot.unread_reason);
    case SlotCondition::kNoAccess:
      return NoAccessReason(slot.unread_reason);
    case SlotCondition::kGone:
      return GoneReason(slot.place.path);
    // These have no text from the slot: JudgeWithoutFigures supplies the words for a missing
    // medium, and JudgeFigures those for a drive with figures.
    case SlotCondition::kNoMedium:
    case SlotCondition::kNotMeasured:
    case SlotCondition::kFigures:
      break;
  }
  return "";
}

// The state of a drive that gave no figures, with the caller's reason; false
// when it gave figures, which are judged against the limits instead.
bool JudgeWithoutFigures(SlotCondition condition, std::string reason, DriveVerdict& verdict) {
  switch (condition) {
    case SlotCondition::kFigures:
      // The verdict is left untouched here, ready for JudgeFigures.
      return false;
    case SlotCondition::kNotMeasured:
      verdict.state = DriveState::kNotMeasured;
      break;
    case SlotCondition::kNoMedium:
      verdict.state = DriveState::kNoMedium;
      // Replaces whatever reason the caller passed, so both paths say the same about an empty
      // drive.
      reason = "no medium";
      break;
    case SlotCondition::kNoAnswer:
    case SlotCondition::kUnreadable:
    case SlotCondition::kLibraryMissing:
      verdict.state = DriveState::kError;
      break;
    case SlotCondition::kNoAccess:
      verdict.state = DriveState::kNoAccess;
      break;
    case SlotCondition::kGone:
      verdict.state = DriveState::kGone;
      break;
  }
  verdict.reason = std::move(reason);
  return true;
}

// Critical, warning or ok, with the figures and the level reached as the
// reason; the free space is worth saying whenever a floor is part of it.
template <typename Reached>
void JudgeFigures(const DriveLimits& limits, Reached reached_by, DriveVerdict& verdict) {
  // The used share and bytes must be in the verdict before this runs, because the reason is built
  // from them. At 93% with a limit of 90% it reads "93% used (limit 90%)"; with a floor of 10 GB
  // as well and 8 GB free, "93% used, 8 GB free (limit 90% and under 10 GB free)".
  const LevelLimit* reached = nullptr;
  // Critical is tried first, since a drive that reaches both levels must get the worse one.
  if (reached_by(limits.critical)) {
    verdict.state = DriveState::kCritical;
    reached = &limits.critical;
  } else if (reached_by(limits.warning)) {
    verdict.state = DriveState::kWarning;
    reached = &limits.warning;
  } else {
    verdict.state = DriveState::kOk;
    // A drive that is ok carries no reason.
    return;
  }
  verdict.reason = FiguresText(verdict, reached->free_below > 0) + " (" +
                   (verdict.state == DriveState::kCritical ? "critical limit " : "limit ") +
                   LimitText(*reached) + ")";
}

DriveVerdict Judge(char letter, const DriveSlot& slot, const DriveLimits& limits) {
  DriveVerdict verdict;
  verdict.letter = letter;
  verdict.type = slot.type_code;
  verdict.place = slot.place;
  verdict.used_share = slot.used_share;
  verdict.bytes = slot.bytes;
  verdict.inodes = slot.inodes;
  verdict.limits = limits;
  // The system gave no means to measure it (too many open files, no
  // process to spare): the drive was never asked, and its line is no news
  // about it. The run reports that as its own failure.
  if (!slot.unmeasured_reason.empty()) {
    JudgeWithoutFigures(SlotCondition::kNotMeasured, NotMeasuredReason(slot.unmeasured_reason),
                        verdict);
    return verdict;
  }
  if (JudgeWithoutFigures(slot.condition, SlotReason(slot), verdict)) return verdict;
  const int share = slot.used_share.value_or(0);
  const SpaceBytes bytes = slot.bytes.value_or(SpaceBytes{});
  JudgeFigures(
      limits, [&](const LevelLimit& level) { return LevelReached(level, share, bytes); }, verdict);
  return verdict;
}

}  // namespace

DfFigures DfFiguresOf(const DiskSpace& space) {
  DfFigures df;
  df.total = space.total_bytes;
  // Capping free at the total keeps the subtraction below from wrapping round, and capping the
  // available bytes at free keeps them from exceeding it.
  const std::uint64_t free = std::min(space.free_bytes, space.total_bytes);
  df.available = std::min(space.available_bytes, free);
  df.used = df.total - free;
  const std::uint64_t room = df.room();
  // Also guards the division: an empty filesystem or one without room skips it.
  if (df.used > 0 && room > 0) {
    // Rounded up as df rounds. Counts too large to take a hundredfold are
    // halved together first: the share is the same to far below a per cent.
    std::uint64_t used = df.used;
    std::uint64_t all = room;
    while (all > std::numeric_limits<std::uint64_t>::max() / 100) {
      used >>= 1;
      all >>= 1;
    }
    // With 900 used and a room of 950, 90000 / 950 is 94 with a remainder, so the share is 95.
    const std::uint64_t whole = used * 100 / all;
    const bool exact = used * 100 % all == 0;
    df.used_percent = static_cast<int>(std::min<std::uint64_t>(whole + (exact ? 0 : 1), 100));
  }
  return df;
}

DriveVerdict JudgeFilesystem(const FilesystemAnswer& answer, const DriveLimits& limits) {
  DriveVerdict verdict;
  verdict.name = answer.name;
  verdict.letter = answer.letter;
  verdict.type = answer.type;
  verdict.place = answer.place;
  // An early return below leaves df, bytes and inodes unset, which is how the reports know there
  // are no figures to print.
  verdict.limits = limits;
  // The caller words every state that is not figures: it knows the
  // deadline and the system's reason.
  if (JudgeWithoutFigures(answer.condition, answer.reason, verdict)) return verdict;
  const DfFigures df = DfFiguresOf(answer.space);
  verdict.df = df;
  verdict.inodes = InodesFrom(answer.space.inodes_total, answer.space.inodes_free);
  verdict.used_share = df.used_percent;
  // The free figure is what the user may still use, the same one DfLevelReached holds against the
  // floor, so the text and the state agree.
  verdict.bytes = SpaceBytes{df.total, df.available};
  JudgeFigures(
      limits, [&](const LevelLimit& level) { return DfLevelReached(level, df); }, verdict);
  ApplyInodeLevels(verdict);
  return verdict;
}

std::string NoAnswerReason(std::int64_t deadline_ms) {
  // Whole seconds, rounded down: a deadline of 2500 ms reads as 2 s.
  return "cannot be read (no answer within " + std::to_string(deadline_ms / 1000) + " s)";
}

std::string UnreadableReason(const std::string& system_text) {
  return "cannot be read (" +
         (system_text.empty() ? std::string("the system gave no figures") : system_text) + ")";
}

std::string NoAccessReason(const std::string& system_text) {
  return "no access (" +
         (system_text.empty() ? std::string("this user may not reach it") : system_text) + ")";
}

std::string GoneReason(const std::string& mount_point) {
  return mount_point.empty() ? std::string("gone (unmounted while measured)")
                             : "gone (no longer mounted at " + mount_point + ")";
}

std::optional<std::uint64_t> DfLevelInUsedBytes(const LevelLimit& level, const DfFigures& df) {
  if (!level.on()) return std::nullopt;
  std::uint64_t used = 0;
  if (level.used_percent > 0) used = FloorShareOf(df.room(), level.used_percent);
  // Both conditions must hold, so the level is reached at the later of the two points, the larger
  // count. With a room of 1000, 90% gives 900 and a floor of 50 gives 950, so the result is 950. A
  // floor as large as the room gives 0 instead of wrapping below it.
  if (level.free_below > 0) {
    const std::uint64_t by_floor = df.room() > level.free_below ? df.room() - level.free_below : 0;
    if (by_floor > used) used = by_floor;
  }
  return used;
}

std::vector<DriveVerdict> JudgeDrives(const DriveTable& table, const DriveBoxes& boxes,
                                      const LimitsByLetter& limits) {
  std::vector<DriveVerdict> verdicts;
  for (std::size_t index = 0; index < table.slots.size(); ++index) {
    const DriveSlot& slot = table.slots[index];
    // A drive whose box is unchecked gets no verdict, and so counts neither in the reports nor in
    // the overall result.
    if (!CategoryShown(slot.type_code, boxes)) continue;
    // The slot's index is both the letter and the place of its limits, so the table and the limits
    // must keep the same order.
    verdicts.push_back(Judge(static_cast<char>('A' + index), slot, limits[index]));
    ApplyInodeLevels(verdicts.back());
  }
  return verdicts;
}

bool LevelReached(const LevelLimit& level, int used_share, const SpaceBytes& bytes) {
  if (!level.on()) return false;
  // The whole per cent is enough when it equals the limit: 90 reaches 90. The floor is strict, and
  // exactly free_below bytes free does not reach it.
  if (level.used_percent > 0 && used_share < level.used_percent) return false;
  if (level.free_below > 0 && bytes.free >= level.free_below) return false;
  return true;
}

std::optional<std::uint64_t> LevelInUsedBytes(const LevelLimit& level, std::uint64_t total) {
  if (!level.on()) return std::nullopt;
  std::uint64_t used = 0;
  // The share is taken from the whole total here, not from df's room. With 1000 bytes, 80% gives
  // 800 and a floor of 300 gives 700, and the larger, 800, is the level.
  if (level.used_percent > 0) used = ShareOf(total, level.used_percent);
  if (level.free_below > 0) {
    const std::uint64_t by_floor = total > level.free_below ? total - level.free_below : 0;
    if (by_floor > used) used = by_floor;
  }
  return used;
}

// An error counts as critical, because a drive that cannot be read may be failing unseen. No
// medium, no access, gone and not measured fall to the default and do not raise the result.
CheckResult ResultOf(DriveState state) {
  switch (state) {
    case DriveState::kWarning:
      return CheckResult::kWarning;
    case DriveState::kCritical:
    case DriveState::kError:
      return CheckResult::kCritical;
    default:
      return CheckResult::kOk;
  }
}

CheckResult WorstResult(const std::vector<DriveVerdict>& verdicts) {
  // An empty list stays at ok. The comparison relies on the numeric order of the results, with
  // warning above ok and critical above warning.
  CheckResult worst = CheckResult::kOk;
  for (const DriveVerdict& verdict : verdicts) {
    const CheckResult result = ResultOf(verdict.state);
    if (static_cast<int>(result) > static_cast<int>(worst)) worst = result;
  }
  return worst;
}

std::string VerdictName(const DriveVerdict& verdict) {
  return verdict.name.empty() ? std::string(1, verdict.letter) + ":" : verdict.name;
}

std::string AlertText(const DriveVerdict& verdict) {
  return VerdictName(verdict) + " " + verdict.reason;
}

std::string SummaryText(const DriveVerdict& verdict) {
  std::string text = VerdictName(verdict) + " ";
  // Unlike AlertText this leaves out the limit and gives the free space even where no floor is
  // set. States without figures use their reason, and a drive that was not measured its kind.
  switch (verdict.state) {
    case DriveState::kWarning:
    case DriveState::kCritical:
    case DriveState::kOk:
      return text + FiguresText(verdict, true);
    case DriveState::kNotMeasured:
      return text + KindWord(verdict.type);
    default:
      return text + verdict.reason;
  }
}

std::string ReadableBytes(std::uint64_t bytes) {
  static constexpr const char* kUnits[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
  if (bytes < 1000) return std::to_string(bytes) + " B";
  std::uint64_t scale = 1000;
  std::size_t unit = 0;
  // Moves up a unit while the number would have four digits. The last unit stops the loop, and its
  // scale of 10 to the 18th still fits in 64 bits.
  while (unit + 1 < std::size(kUnits) && bytes / scale >= 1000) {
    scale *= 1000;
    ++unit;
  }
  const std::uint64_t whole = bytes / scale;
  // Digits are cut off, not rounded, so free space is never overstated. 8500000000 gives a whole
  // of 8 and a tenth of 5, hence "8.5 GB"; 999999 stays "999 kB".
  const std::uint64_t tenth = bytes % scale / (scale / 10);
  std::string text = std::to_string(whole);
  // From 10 upwards the tenth is dropped, and a tenth of zero is not written.
  if (whole < 10 && tenth > 0) {
    // Appended piece by piece: GCC 12 warns falsely about "." + a string.
    text += '.';
    text += std::to_string(tenth);
  }
  text += " ";
  text += kUnits[unit];
  return text;
}

// Besides the JSON report, the stored notice marks use these words: changing "warning" or
// "critical" makes ParseNoticeMark refuse marks already saved.
const char* StateWord(DriveState state) {
  switch (state) {
    case DriveState::kOk:
      return "ok";
    case DriveState::kWarning:
      return "warning";
    case DriveState::kCritical:
      return "critical";
    case DriveState::kNoMedium:
      return "no medium";
    case DriveState::kError:
      return "error";
    case DriveState::kNoAccess:
      return "no access";
    case DriveState::kGone:
      return "gone";
    case DriveState::kNotMeasured:
      break;
  }
  return "not measured";
}

const char* KindWord(DriveTypeCode type) {
  switch (type) {
    case kDriveUnknown:
      return "unknown";
    case kDriveNoRootDir:
      return "no drive";
    case kDriveRemovable:
      return "removable";
    case kDriveFixed:
      return "hard disk";
    case kDriveRemote:
      return "network";
    case kDriveCdrom:
      return "cd-rom";
    case kDriveRamDisk:
      return "ram disk";
    // The type is a plain integer, so a source can hand over a number outside the named codes.
    default:
      return "undefined";
  }
}

}  // namespace quorbel
