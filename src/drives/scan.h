#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "drives/drive_boxes.h"
#include "drives/inode_levels.h"
#include "drives/letter_workers.h"
#include "drives/measure.h"

namespace quorbel {

// What a letter's line says of its drive, kept beside the text so that
// nothing has to read it back out of the line.
enum class SlotCondition {
  kNotMeasured,     // a kind word: the type and boxes say not to measure
  kFigures,         // figures
  kNoMedium,        // "Disk Read Error": a removable or optical drive with nothing in it
  kNoAnswer,        // "Disk Read Error": no answer before the deadline
  kUnreadable,      // "Disk Read Error": the drive answered with a failure
  kLibraryMissing,  // the system library for the query did not load
  kNoAccess,        // "Disk Read Error": this user may not reach the drive
  kGone,            // "Disk Read Error": unmounted or covered after it was listed
};

struct DriveSlot {
  DriveTypeCode type_code = 0;
  LineBuffer line{};
  SlotCondition condition = SlotCondition::kNotMeasured;
  // With figures: the used share in per cent as the line shows it, and the
  // bytes behind the line's thousands.
  std::optional<int> used_share;
  std::optional<SpaceBytes> bytes;
  std::optional<InodeCounts> inodes;  // with figures, where the filesystem keeps counts
  DrivePlace place;
  // Does the line show "Disk Read Error"?
  bool read_error() const {
    return condition == SlotCondition::kNoMedium || condition == SlotCondition::kNoAnswer ||
           condition == SlotCondition::kUnreadable || condition == SlotCondition::kNoAccess ||
           condition == SlotCondition::kGone;
  }
  // The line shows "Disk Read Error" because the system refused the means
  // to measure the drive, not because the drive failed: why, in the
  // system's words (LetterAnswer::unmeasured_reason).
  std::string unmeasured_reason;
  // Unreadable, no access or gone: the system's words for why, when it gave
  // any (LetterAnswer::unread_reason).
  std::string unread_reason;
};

// The result of the last scan, one slot per letter. Before the first scan
// every code is 0 and every line empty.
struct DriveTable {
  std::array<DriveSlot, DriveCount> slots{};
};

// How long a scan waits for the drives it measures, from the moment it starts
// them. A drive that has not answered by then is shown as unreadable.
inline constexpr std::int64_t kAnswerDeadlineMs = 5000;

// Is a drive of this type measured with these boxes? Hard disks and RAM disks
// always; removable, CD-ROM, network and unknown drives while their box is
// checked; letters with no drive and undefined codes never.
bool ShouldMeasure(DriveTypeCode code, const DriveBoxes& boxes);

// One letter's whole work: its type and, when ShouldMeasure says so, its
// figures. Every call that may block on the drive happens in here.
LetterAnswer AnswerLetter(DriveSource& source, std::uint8_t index, const DriveBoxes& boxes);

// What a measured letter's answer says of its drive: figures, no medium (a
// removable or optical drive only), or why it gave none.
SlotCondition ConditionOf(const LetterAnswer& answer, DriveTypeCode type);

// Classifies all 26 letters and builds each line; measures what the boxes
// ask. Every letter's work runs in workers, all at once; the scan returns
// once every letter has answered or deadline_ms after it started them. A
// letter measured without an answer in time is "Disk Read Error".
void ScanDrives(LetterWorkers& workers, const DriveBoxes& boxes, DriveTable& table,
                std::int64_t deadline_ms = kAnswerDeadlineMs);

}  // namespace quorbel
