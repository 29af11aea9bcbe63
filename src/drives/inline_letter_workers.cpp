/*
 * Runs each letter's work inside Start and parks the result in ready_ until WaitForAnswer hands it
 * out; BeginScan and EndScan both clear what is left.
 */
#include "drives/inline_letter_workers.h"

#include <algorithm>

#include "drives/scan.h"

namespace quorbel {

void InlineLetterWorkers::BeginScan() {
  ready_ = {};
  source_.BeginScan();
}

void InlineLetterWorkers::Start(std::uint8_t index, const DriveBoxes& boxes) {
  if (index >= DriveCount) return;
  ready_[index] = AnswerLetter(source_, index, boxes);
}

std::optional<AnsweredLetter> InlineLetterWorkers::WaitForAnswer(std::int64_t deadline_ms) {
  // Answers leave in letter order, whatever the order of Start, and the reset hands each out once.
  for (std::uint8_t index = 0; index < DriveCount; ++index) {
    if (!ready_[index]) continue;
    AnsweredLetter answered{index, *ready_[index]};
    ready_[index].reset();
    return answered;
  }
  // A deadline already past must not turn the clock back.
  now_ms_ = std::max(now_ms_, deadline_ms);
  return std::nullopt;
}

void InlineLetterWorkers::EndScan() {
  ready_ = {};
}

DriveTypeCode InlineLetterWorkers::TypeWithoutAnswer(std::uint8_t index) {
  return source_.DriveType(index);
}

}  // namespace quorbel
