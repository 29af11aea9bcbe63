// Letter workers on a clock of their own, over a fake drive source. A letter
// may answer after a set time or hang until the test releases it; waiting
// moves the clock forward instead of sleeping, so a test sees exactly how
// long a scan would have waited. No threads: the same tests run on every
// platform.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "drives/fake_drive_source.h"
#include "drives/letter_workers.h"
#include "drives/scan.h"

namespace quorbel::testing {

class FakeLetterWorkers : public LetterWorkers {
 public:
  static constexpr std::int64_t kNever = -1;

  explicit FakeLetterWorkers(FakeDriveSource& source) : source_(source) {}

  // The letter's work takes this long from its start; kNever: it is stuck
  // until Release.
  void AnswerAfter(char letter, std::int64_t ms) { delay_ms_[Index(letter)] = ms; }
  void Hang(char letter) { AnswerAfter(letter, kNever); }
  // The stuck call of the letter returns at last; from now on it answers at
  // once.
  void Release(char letter) {
    const std::size_t index = Index(letter);
    delay_ms_[index] = 0;
    if (state_[index].stuck) state_[index] = {};
  }
  // The next n waits are cut short after 1 ms, as by a signal.
  void InterruptWaits(int n) { interruptions_ = n; }
  // Windows cannot tell the type of a letter whose work did not answer.
  void ForgetTypesWithoutAnswer() { types_known_without_answer_ = false; }

  std::int64_t now_ms = 0;
  std::array<int, DriveCount> starts{};
  int start_while_running = 0;  // Start calls the contract forbids
  int scans_left_open = 0;      // BeginScan without EndScan of the scan before
  int starts_total() const {
    int total = 0;
    for (int n : starts) total += n;
    return total;
  }

  void BeginScan() override {
    if (in_scan_) ++scans_left_open;
    in_scan_ = true;
    source_.BeginScan();
  }
  std::int64_t NowMs() override { return now_ms; }

  bool StillRunning(std::uint8_t index) override {
    State& state = state_[index];
    if (!state.stuck && state.ends_at_ms && now_ms >= *state.ends_at_ms) state = {};
    return state.stuck || state.ends_at_ms.has_value();
  }

  void Start(std::uint8_t index, const DriveBoxes& boxes) override {
    ++starts[index];
    if (StillRunning(index)) ++start_while_running;
    State& state = state_[index];
    state = {};
    state.awaited = true;
    if (delay_ms_[index] == kNever) {
      state.stuck = true;
      return;
    }
    state.ends_at_ms = now_ms + delay_ms_[index];
    state.answer = AnswerLetter(source_, index, boxes);
  }

  std::optional<AnsweredLetter> WaitForAnswer(std::int64_t deadline_ms) override {
    const std::int64_t timeout_ms = std::max<std::int64_t>(deadline_ms - now_ms, 0);
    if (interruptions_ > 0 && timeout_ms > 0) {
      --interruptions_;
      now_ms += 1;
      return std::nullopt;
    }
    std::optional<std::uint8_t> first;
    bool any_awaited = false;
    for (std::uint8_t index = 0; index < DriveCount; ++index) {
      const State& state = state_[index];
      if (!state.awaited) continue;
      any_awaited = true;
      if (!state.answer) continue;
      if (!first || *state.ends_at_ms < *state_[*first].ends_at_ms) first = index;
    }
    if (first && *state_[*first].ends_at_ms <= now_ms + timeout_ms) {
      State& state = state_[*first];
      now_ms = std::max(now_ms, *state.ends_at_ms);
      AnsweredLetter answered{*first, *state.answer};
      state = {};
      return answered;
    }
    if (any_awaited) now_ms = std::max(now_ms, deadline_ms);
    return std::nullopt;
  }

  void EndScan() override {
    in_scan_ = false;
    for (State& state : state_) {
      state.awaited = false;
      state.answer.reset();  // a late answer is dropped; the work runs on until ends_at_ms
    }
  }

  DriveTypeCode TypeWithoutAnswer(std::uint8_t index) override {
    return types_known_without_answer_ ? source_.DriveType(index) : kDriveUnknown;
  }

 private:
  struct State {
    bool awaited = false;  // started in this scan, not answered yet
    bool stuck = false;    // running until Release
    std::optional<std::int64_t> ends_at_ms;
    std::optional<LetterAnswer> answer;
  };

  static std::size_t Index(char letter) { return static_cast<std::size_t>(letter - 'A'); }

  FakeDriveSource& source_;
  std::array<std::int64_t, DriveCount> delay_ms_{};
  std::array<State, DriveCount> state_{};
  int interruptions_ = 0;
  bool types_known_without_answer_ = true;
  bool in_scan_ = false;
};

}  // namespace quorbel::testing
