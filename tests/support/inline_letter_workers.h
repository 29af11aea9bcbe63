// Letter workers that do each letter's work on the spot, in Start. For
// sources that always answer (the fakes, a copy of the mount table): with
// them a scan cannot be held by a drive only because none can hang. The
// program itself always measures in workers that keep the deadline.
#pragma once

#include <algorithm>
#include <array>
#include <optional>

#include "drives/drive_source.h"
#include "drives/letter_workers.h"
#include "drives/scan.h"

namespace quorbel::testing {

class InlineLetterWorkers : public LetterWorkers {
 public:
  explicit InlineLetterWorkers(DriveSource& source) : source_(source) {}

  void BeginScan() override {
    ready_ = {};
    source_.BeginScan();
  }
  // Nothing here ever waits: the clock moves only when a wait finds nothing
  // to hand out, straight to that wait's deadline, as nothing more will come.
  std::int64_t NowMs() override { return now_ms_; }
  // Work done on the spot has always ended.
  bool StillRunning(std::uint8_t /*index*/) override { return false; }
  void Start(std::uint8_t index, const DriveBoxes& boxes) override {
    if (index >= DriveCount) return;
    ready_[index] = AnswerLetter(source_, index, boxes);
  }
  std::optional<AnsweredLetter> WaitForAnswer(std::int64_t deadline_ms) override {
    for (std::uint8_t index = 0; index < DriveCount; ++index) {
      if (!ready_[index]) continue;
      AnsweredLetter answered{index, *ready_[index]};
      ready_[index].reset();
      return answered;
    }
    now_ms_ = std::max(now_ms_, deadline_ms);
    return std::nullopt;
  }
  void EndScan() override { ready_ = {}; }
  // Every started letter answers, so this is asked only of letters never
  // started: the source's own type.
  DriveTypeCode TypeWithoutAnswer(std::uint8_t index) override { return source_.DriveType(index); }

 private:
  DriveSource& source_;
  std::array<std::optional<LetterAnswer>, DriveCount> ready_{};
  std::int64_t now_ms_ = 0;
};

}  // namespace quorbel::testing
