// The judgement of a scheduled run or a monitoring check: the state of every
// drive the report lists, from the last scan and each letter's limits. Works
// on the scan alone and never measures; the shares it compares are the ones
// the report's lines show, so a state always agrees with the log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "drives/drive_boxes.h"
#include "drives/drive_limits.h"
#include "drives/inode_levels.h"
#include "drives/scan.h"

namespace quorbel {

enum class DriveState {
  kOk,
  kWarning,      // at the warning level
  kCritical,     // at the critical level
  kNoMedium,     // a removable or optical drive with nothing in it: normal
  kError,        // a drive that should answer and does not, or fails: as bad as critical
  kNotMeasured,  // listed by its kind word alone, or the system gave no means to measure it
  kNoAccess,     // this user may not reach it: no news about the drive, never an alert
  kGone,         // unmounted or covered while the run measured it: no alert
};

// A run's overall result, numbered as monitoring engines number a check's
// exit status.
enum class CheckResult : int { kOk = 0, kWarning = 1, kCritical = 2, kUnknown = 3 };

// A filesystem's figures as df and the monitoring engines' own checks count
// them: used is all but the free blocks, and the used share is of the room a
// user has (used and available), rounded up, so the blocks kept for the
// administrator count neither as used nor as room.
struct DfFigures {
  std::uint64_t total = 0;
  std::uint64_t used = 0;
  std::uint64_t available = 0;
  int used_percent = 0;
  std::uint64_t room() const { return used + available; }
};
DfFigures DfFiguresOf(const DiskSpace& space);

struct DriveVerdict {
  // A monitoring check's name for the filesystem: its mount point, or on
  // Windows its root or the folder it is mounted in. Empty for the
  // window's drives, which go by their letter.
  std::string name;
  char letter = 'A';  // 0 for a filesystem that holds none
  DriveTypeCode type = kDriveUnknown;
  DrivePlace place;
  std::optional<int> used_share;  // with figures, as the line shows it
  std::optional<SpaceBytes> bytes;
  std::optional<InodeCounts> inodes;
  DriveLimits limits;
  DriveState state = DriveState::kNotMeasured;
  // The monitoring check's figures; the window's drives have none, and
  // their shares are the report's.
  std::optional<DfFigures> df;
  // Why the state is not ok, without the letter: "93% used (limit 90%)",
  // "cannot be read (Input/output error)", "no medium". Empty for ok and not
  // measured.
  std::string reason;
};

// In letter order, the verdict on every drive the boxes list.
std::vector<DriveVerdict> JudgeDrives(const DriveTable& table, const DriveBoxes& boxes,
                                      const LimitsByLetter& limits);

// What a monitoring check learnt of one filesystem.
struct FilesystemAnswer {
  std::string name;
  char letter = 0;
  DriveTypeCode type = kDriveUnknown;
  DrivePlace place;
  SlotCondition condition = SlotCondition::kNotMeasured;
  DiskSpace space;     // with figures
  std::string reason;  // why it has none ("not mounted", "no answer within 3 s")
};

// The reasons a drive without figures is given, the same words in the
// window's run and the check: "cannot be read (no answer within 5 s)",
// "cannot be read (Input/output error)", "no access (Permission denied)",
// "gone (no longer mounted at /mnt/stick)". The system's text may be empty.
std::string NoAnswerReason(std::int64_t deadline_ms);
std::string UnreadableReason(const std::string& system_text);
std::string NoAccessReason(const std::string& system_text);
std::string GoneReason(const std::string& mount_point);

// The verdict on it, on df's figures: a share is reached when more than that
// share of the room is used, a floor when less than it is available.
DriveVerdict JudgeFilesystem(const FilesystemAnswer& answer, const DriveLimits& limits);

// The level on df's scale as used bytes for graphs, in the engines' sense
// of a limit: the level is reached once the used bytes are more than it.
std::optional<std::uint64_t> DfLevelInUsedBytes(const LevelLimit& level, const DfFigures& df);

// How a verdict names its filesystem in text: its name, else "F:".
std::string VerdictName(const DriveVerdict& verdict);

// Has a drive with these figures reached the level? Both parts when both are
// set. An off level is never reached.
bool LevelReached(const LevelLimit& level, int used_share, const SpaceBytes& bytes);

// The level as used bytes of a drive of this size, for graphs: the bytes at
// the share, or the total less the floor, the larger when both are set.
// Nothing for an off level.
std::optional<std::uint64_t> LevelInUsedBytes(const LevelLimit& level, std::uint64_t total);

// What the state counts for in the run's result: warning, critical (an
// error included) or ok.
CheckResult ResultOf(DriveState state);
CheckResult WorstResult(const std::vector<DriveVerdict>& verdicts);

// Is the drive at a level or in error, so that it deserves a line of its own?
inline bool Alerting(const DriveVerdict& verdict) {
  return ResultOf(verdict.state) != CheckResult::kOk;
}

// One alert as the user reads it, without the program's name or a line end:
// "C: 93% used (limit 90%)", "E: cannot be read".
std::string AlertText(const DriveVerdict& verdict);

// The short form for a status line: "F: 91% used, 8 GB free",
// "E: cannot be read".
std::string SummaryText(const DriveVerdict& verdict);

// Bytes as people read them, in powers of 1000: "512 B", "8.5 GB", "120 GB".
std::string ReadableBytes(std::uint64_t bytes);

// Lower-case words for the state and the drive's kind, as the JSON report
// and the documentation spell them.
const char* StateWord(DriveState state);
const char* KindWord(DriveTypeCode type);

}  // namespace quorbel
