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
      return {boxes.unknown, "Unknown"};
    case kDriveNoRootDir:
      return {false, "No drive"};
    case kDriveRemovable:
      return {boxes.removable, "Removable"};
    case kDriveFixed:
    case kDriveRamDisk:
      return {true, ""};  // hard disks are measured whatever the box says
    case kDriveRemote:
      return {boxes.remote, "Remote(network)"};
    case kDriveCdrom:
      return {boxes.cdrom, "CD-ROM"};
    default:
      return {false, "Undefined"};
  }
}

void Append(LineBuffer& line, const char* text) {
  const std::size_t used = std::strlen(line.data());
  std::snprintf(line.data() + used, line.size() - used, "%s", text);
}

using Answers = std::array<std::optional<LetterAnswer>, DriveCount>;

// Starts every letter that is not still stuck from an earlier scan and
// collects the answers that come before the deadline.
Answers Collect(LetterWorkers& workers, const DriveBoxes& boxes, std::int64_t deadline_ms) {
  Answers answers;
  std::array<bool, DriveCount> started{};
  int outstanding = 0;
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
    slot.type_code = answer ? answer->type : workers.TypeWithoutAnswer(index);
    std::snprintf(slot.line.data(), slot.line.size(), " %c:  ", static_cast<char>('A' + index));
    slot.used_share.reset();
    slot.read_error = false;
    slot.unmeasured_reason = answer ? answer->unmeasured_reason : std::string();
    const Verdict verdict = Judge(slot.type_code, boxes);
    if (!verdict.measure) {
      Append(slot.line, verdict.word);
    } else if (answer && answer->measured) {
      const char* figures = FiguresText(answer->facts, MeasureText);
      Append(slot.line, figures);
      slot.used_share = ShownUsedShare(answer->facts);
      slot.read_error = std::strcmp(figures, kDiskReadError) == 0;
    } else {
      Append(slot.line, kDiskReadError);  // no answer in time
      slot.read_error = true;
    }
  }
}

}  // namespace quorbel
