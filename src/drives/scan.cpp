/*
 * Fills the drive table by starting a worker for each free letter, gathering answers until one
 * shared deadline, and turning what came back into a line and a condition per letter. Judge
 * decides which types are measured and which word stands on the line otherwise. AnswerLetter and
 * ScanDrives both go through it, so asking and printing agree when type and boxes are the same.
 * Collect runs after BeginScan and closes the scan with EndScan before the table is written.
 */
#include "drives/scan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace quorbel {
namespace {

// What a letter's line carries when the drive is not measured, and whether
// it is measured with these boxes.
struct Verdict {
  bool measure;
  const char* word;
};

Verdict Judge(DriveTypeCode code, const DriveBoxes& boxes) {
  switch (code) {
    case kDriveUnknown:
      return {boxes[kBoxUnknown], "Unknown"};
    case kDriveNoRootDir:
      return {false, "No drive"};
    case kDriveRemovable:
      return {boxes[kBoxRemovable], "Removable"};
    case kDriveFixed:
    case kDriveRamDisk:
      // The word can stay empty because it is appended only when measure is false.
      return {true, ""};  // hard disks are measured whatever the box says
    case kDriveRemote:
      return {boxes[kBoxRemote], "Remote(network)"};
    case kDriveCdrom:
      return {boxes[kBoxCdrom], "CD-ROM"};
    default:
      return {false, "Undefined"};
  }
}

// The line must already hold terminated text. What does not fit is cut off, leaving at most 79
// characters and the terminator.
void Append(LineBuffer& line, const char* text) {
  const std::size_t used = std::strlen(line.data());
  std::snprintf(line.data() + used, line.size() - used, "%s", text);
}

// Only a removable or optical drive is ever empty; any other drive that will
// not answer is failing, whatever its source says.
SlotCondition ConditionOf(const DriveFacts& facts, DriveTypeCode type) {
  if (!facts.reachable) {
    const bool may_be_empty = type == kDriveRemovable || type == kDriveCdrom;
    return facts.no_medium && may_be_empty ? SlotCondition::kNoMedium : SlotCondition::kUnreadable;
  }
  switch (facts.extended) {
    case ExtendedQuery::kLibraryMissing:
      return SlotCondition::kLibraryMissing;
    case ExtendedQuery::kFailed:
      return SlotCondition::kUnreadable;
    case ExtendedQuery::kEntryMissing:
    case ExtendedQuery::kOk:
      break;
  }
  return SlotCondition::kFigures;
}

}  // namespace

// A drive the worker knows more about than that it failed.
SlotCondition ConditionOf(const LetterAnswer& answer, DriveTypeCode type) {
  // Only kUnreadable is refined by the cause; an empty drive, a missing library or figures stand
  // as they are, whatever unread_cause says.
  const SlotCondition condition = ConditionOf(answer.facts, type);
  if (condition != SlotCondition::kUnreadable) return condition;
  switch (answer.unread_cause) {
    case UnreadCause::kNoAccess:
      return SlotCondition::kNoAccess;
    case UnreadCause::kGone:
      return SlotCondition::kGone;
    case UnreadCause::kFailed:
      break;
  }
  return condition;
}

namespace {

using Answers = std::array<std::optional<LetterAnswer>, DriveCount>;

// Starts every letter that is not still stuck from an earlier scan and
// collects the answers that come before the deadline.
Answers Collect(LetterWorkers& workers, const DriveBoxes& boxes, std::int64_t deadline_ms) {
  Answers answers;
  std::array<bool, DriveCount> started{};
  int outstanding = 0;
  // One point in time for all letters together, so several slow drives do not add up their waits.
  // A negative allowance counts as zero.
  const std::int64_t deadline = workers.NowMs() + std::max<std::int64_t>(deadline_ms, 0);
  for (std::uint8_t index = 0; index < DriveCount; ++index) {
    if (workers.StillRunning(index)) continue;
    workers.Start(index, boxes);
    started[index] = true;
    ++outstanding;
  }
  while (outstanding > 0) {
    const std::optional<AnsweredLetter> answered = workers.WaitForAnswer(deadline);
    if (!answered) {
      if (workers.NowMs() >= deadline) break;
      continue;  // interrupted: wait out what is left
    }
    const std::uint8_t index = answered->index;
    // Skips an index out of range, a letter this scan did not start and a second answer for the
    // same letter. Only a first answer may lower outstanding, or the loop would end while other
    // letters were still due.
    if (index >= DriveCount || !started[index] || answers[index]) continue;
    answers[index] = answered->answer;
    --outstanding;
  }
  workers.EndScan();
  return answers;
}

}  // namespace

bool ShouldMeasure(DriveTypeCode code, const DriveBoxes& boxes) {
  return Judge(code, boxes).measure;
}

LetterAnswer AnswerLetter(DriveSource& source, std::uint8_t index, const DriveBoxes& boxes) {
  LetterAnswer answer;
  answer.type = source.DriveType(index);
  answer.measured = ShouldMeasure(answer.type, boxes);
  // A drive that is not measured is asked for its type alone, and its facts keep their defaults.
  if (answer.measured) answer.facts = AskDriveFacts(source, index);
  return answer;
}

void ScanDrives(LetterWorkers& workers, const DriveBoxes& boxes, DriveTable& table,
                std::int64_t deadline_ms) {
  workers.BeginScan();
  const Answers answers = Collect(workers, boxes, deadline_ms);
  LineBuffer MeasureText{};
  for (std::uint8_t index = 0; index < DriveCount; ++index) {
    DriveSlot& slot = table.slots[index];
    const std::optional<LetterAnswer>& answer = answers[index];
    // A letter without an answer still needs a type for Judge: a type that is not measured gets
    // its usual word, any other gets the read error text and kNoAnswer.
    slot.type_code = answer ? answer->type : workers.TypeWithoutAnswer(index);
    std::snprintf(slot.line.data(), slot.line.size(), " %c:  ", static_cast<char>('A' + index));
    slot.used_share.reset();
    slot.bytes.reset();
    // Stays in place when the verdict is not to measure; the other two branches below replace it.
    slot.condition = SlotCondition::kNotMeasured;
    slot.place = workers.PlaceOf(index);
    slot.unmeasured_reason = answer ? answer->unmeasured_reason : std::string();
    slot.unread_reason.clear();
    const Verdict verdict = Judge(slot.type_code, boxes);
    if (!verdict.measure) {
      Append(slot.line, verdict.word);
    } else if (answer && answer->measured) {
      const DriveFacts& facts = answer->facts;
      // Append copies the text into the slot, so one MeasureText buffer can serve all letters in
      // turn.
      Append(slot.line, FiguresText(facts, MeasureText));
      slot.used_share = ShownUsedShare(facts);
      slot.bytes = ShownBytes(facts);
      slot.inodes = ShownInodes(facts);
      slot.condition = ConditionOf(*answer, slot.type_code);
      if (slot.read_error()) slot.unread_reason = answer->unread_reason;
    } else {
      Append(slot.line, kDiskReadError);  // no answer in time
      slot.condition = SlotCondition::kNoAnswer;
    }
  }
}

}  // namespace quorbel
