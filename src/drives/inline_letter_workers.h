// Letter workers that do each letter's work on the spot, in Start. For
// sources that always answer (tests' fakes, a copy of the mount table): with
// them a scan cannot be held by a drive only because none can hang.
#pragma once

#include <array>
#include <optional>

#include "drives/drive_source.h"
#include "drives/letter_workers.h"

namespace quorbel {

class InlineLetterWorkers : public LetterWorkers {
 public:
  explicit InlineLetterWorkers(DriveSource& source) : source_(source) {}

  void BeginScan() override;
  // Nothing here ever waits: the clock moves only when a wait finds nothing
  // to hand out, straight to that wait's deadline, as nothing more will come.
  std::int64_t NowMs() override { return now_ms_; }
  // Work done on the spot has always ended.
  bool StillRunning(std::uint8_t /*index*/) override { return false; }
  void Start(std::uint8_t index, const DriveBoxes& boxes) override;
  std::optional<AnsweredLetter> WaitForAnswer(std::int64_t deadline_ms) override;
  void EndScan() override;
  // Every started letter answers, so this is asked only of letters never
  // started: the source's own type.
  DriveTypeCode TypeWithoutAnswer(std::uint8_t index) override;

 private:
  DriveSource& source_;
  std::array<std::optional<LetterAnswer>, DriveCount> ready_{};
  std::int64_t now_ms_ = 0;
};

}  // namespace quorbel
