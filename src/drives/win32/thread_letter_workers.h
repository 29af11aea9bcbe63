// Letter workers on Windows: every letter's whole work runs on a thread of
// its own. The type query belongs to that work too, because for a letter
// mapped to a share whose server is gone the system may try to reconnect
// before it even says what kind of drive the letter is.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>

#include "drives/drive_source.h"
#include "drives/letter_workers.h"

namespace quorbel {

class ThreadLetterWorkers : public LetterWorkers {
 public:
  // The source is asked from the workers' threads, several letters at once,
  // so it must be safe for that (the Windows source keeps no state), and it
  // must live until the process ends: a stuck call may return at any time,
  // long after the workers are gone.
  explicit ThreadLetterWorkers(DriveSource& source);
  // Lets go of stuck threads without waiting for them.
  ~ThreadLetterWorkers() override;
  ThreadLetterWorkers(const ThreadLetterWorkers&) = delete;
  ThreadLetterWorkers& operator=(const ThreadLetterWorkers&) = delete;

  void BeginScan() override;
  std::int64_t NowMs() override;
  bool StillRunning(std::uint8_t index) override;
  void Start(std::uint8_t index, const DriveBoxes& boxes) override;
  std::optional<AnsweredLetter> WaitForAnswer(std::int64_t deadline_ms) override;
  void EndScan() override;
  // The type the letter's stuck work found before it got stuck; when the
  // type query itself is what hangs, 0: the type cannot be determined.
  DriveTypeCode TypeWithoutAnswer(std::uint8_t index) override;
  // The letter's root, "F:\\"; the filesystem's name would mean asking the
  // drive.
  DrivePlace PlaceOf(std::uint8_t index) override;

  struct Job;  // one letter's work, shared with its thread

 private:
  // Gives up the workers' share of a job: its thread handle now, the job
  // itself once the thread has let go of it too.
  void Drop(std::uint8_t index);

  DriveSource& source_;
  LARGE_INTEGER ticks_per_second_{};
  std::array<Job*, DriveCount> jobs_{};                          // started and not yet answered
  std::array<bool, DriveCount> awaited_{};                       // started in this scan
  std::array<std::optional<LetterAnswer>, DriveCount> ready_{};  // answered without a thread
};

}  // namespace quorbel
