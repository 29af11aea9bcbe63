// The Windows letter workers with drives that stop answering: a letter's call
// blocks until the test opens its gate, as a call on a share whose server is
// gone blocks until the system gives up. The threads and waits are the real
// ones; the deadline is short.
#include "drives/win32/thread_letter_workers.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <memory>
#include <string>

#include "drives/fake_drive_source.h"
#include "drives/scan.h"
#include "drives/scan_in_turn.h"
#include "platform/win32/file_handle.h"
#include "win32/time_scale.h"

namespace quorbel {
namespace {

using testing::FakeDriveSource;

// Long enough for a thread that does answer to be scheduled on a busy
// machine (an emulated one included); the stuck letters cost exactly this
// much.
const std::int64_t kTestDeadlineMs = testing::WaitBound(1000);

std::size_t Index(char letter) {
  return static_cast<std::size_t>(letter - 'A');
}

// The fake's drives, with calls that may block at a letter's gate. Asked from
// the workers' threads; each letter's counters are touched by its own
// thread only, the shared ones through interlocked calls.
class GatedDrives : public DriveSource {
 public:
  enum class Stall { kNowhere, kTypeQuery, kRoot };

  explicit GatedDrives(FakeDriveSource& drives) : drives_(drives) {
    for (auto& gate : gates_)
      gate = std::make_unique<FileHandle>(CreateEventA(nullptr, TRUE, TRUE, nullptr));
  }

  void StallAt(char letter, Stall where) {
    stalls_[Index(letter)] = where;
    ResetEvent(gates_[Index(letter)]->get());
  }
  // The stuck call returns at last, and the letter answers from now on.
  void Open(char letter) { SetEvent(gates_[Index(letter)]->get()); }
  void OpenAll() {
    for (auto& gate : gates_) SetEvent(gate->get());
  }

  LONG stalled_calls(char letter) const { return Read(stalled_calls_[Index(letter)]); }
  LONG most_stuck_at_once() const { return Read(most_stuck_at_once_); }
  LONG calls_in_progress() const { return Read(calls_in_progress_); }

  void BeginScan() override { drives_.BeginScan(); }
  DriveTypeCode DriveType(std::uint8_t index) override {
    const Call call(*this, index, Stall::kTypeQuery);
    return drives_.DriveType(index);
  }
  bool RootReachable(std::uint8_t index) override {
    const Call call(*this, index, Stall::kRoot);
    return drives_.RootReachable(index);
  }
  ExtendedQuery QueryExtended(std::uint8_t index, DiskSpace& space) override {
    const Call call(*this, index, Stall::kNowhere);
    return drives_.QueryExtended(index, space);
  }
  std::int32_t LegacySize(std::uint8_t drive_number) override {
    return drives_.LegacySize(drive_number);
  }
  std::int32_t LegacyFree(std::uint8_t drive_number) override {
    return drives_.LegacyFree(drive_number);
  }

 private:
  static LONG Read(const LONG& value) {
    return InterlockedCompareExchange(const_cast<LONG*>(&value), 0, 0);
  }

  // Counts the call while it lasts and, at the letter's stall point, waits
  // at its gate.
  class Call {
   public:
    Call(GatedDrives& drives, std::uint8_t index, Stall here) : drives_(drives) {
      InterlockedIncrement(&drives_.calls_in_progress_);
      if (here == Stall::kNowhere || drives_.stalls_[index] != here) return;
      InterlockedIncrement(&drives_.stalled_calls_[index]);
      const LONG stuck = InterlockedIncrement(&drives_.stuck_now_);
      for (LONG most = Read(drives_.most_stuck_at_once_); stuck > most;
           most = Read(drives_.most_stuck_at_once_)) {
        InterlockedCompareExchange(&drives_.most_stuck_at_once_, stuck, most);
      }
      WaitForSingleObject(drives_.gates_[index]->get(), INFINITE);
      InterlockedDecrement(&drives_.stuck_now_);
    }
    ~Call() { InterlockedDecrement(&drives_.calls_in_progress_); }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

   private:
    GatedDrives& drives_;
  };

  FakeDriveSource& drives_;
  std::array<std::unique_ptr<FileHandle>, DriveCount> gates_;
  std::array<Stall, DriveCount> stalls_{};
  std::array<LONG, DriveCount> stalled_calls_{};
  LONG stuck_now_ = 0;
  LONG most_stuck_at_once_ = 0;
  LONG calls_in_progress_ = 0;
};

// Polls, for at most ten seconds, until the condition holds.
template <typename Condition>
bool Eventually(Condition condition) {
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    Sleep(10);
  }
  return condition();
}

constexpr DriveBoxes kAllChecked{true, true, true, true, true};

class ThreadLetterWorkersTest : public ::testing::Test {
 protected:
  ThreadLetterWorkersTest() {
    fake_['C'] = testing::MountedDrive(kDriveFixed, 8'000'000'000, 2'000'000'000);
    fake_['N'] = testing::MountedDrive(kDriveRemote, 4'000'000'000, 1'000'000'000);
    fake_['P'] = testing::MountedDrive(kDriveRemote, 6'000'000'000, 3'000'000'000);
    fake_['X'] = testing::MountedDrive(kDriveRemote, 2'000'000'000, 1'000'000'000);
  }
  // Every stuck thread must be out of the fake before the fake goes.
  ~ThreadLetterWorkersTest() override {
    drives_.OpenAll();
    EXPECT_TRUE(Eventually([&] { return drives_.calls_in_progress() == 0; }));
    if (workers_) {
      EXPECT_TRUE(Eventually([&] {
        for (std::uint8_t index = 0; index < DriveCount; ++index) {
          if (workers_->StillRunning(index)) return false;
        }
        return true;
      }));
    }
  }

  std::string Line(char letter) const { return table_.slots[Index(letter)].line.data(); }
  DriveTypeCode Type(char letter) const { return table_.slots[Index(letter)].type_code; }
  void Scan(const DriveBoxes& boxes = kAllChecked) {
    ScanDrives(*workers_, boxes, table_, kTestDeadlineMs);
  }
  // The line a drive of the fake gets when it answers.
  std::string AnsweredLine(char letter) {
    LineBuffer text{};
    const DriveFacts facts = AskDriveFacts(fake_, static_cast<std::uint8_t>(Index(letter)));
    return std::string(" ") + letter + ":  " + FiguresText(facts, text);
  }

  FakeDriveSource fake_;
  GatedDrives drives_{fake_};
  std::unique_ptr<ThreadLetterWorkers> workers_ = std::make_unique<ThreadLetterWorkers>(drives_);
  DriveTable table_;
};

TEST_F(ThreadLetterWorkersTest, DrivesThatAnswerGiveTheSameLinesAsAskingInTurn) {
  Scan();
  DriveTable in_turn;
  testing::ScanInTurn(fake_, kAllChecked, in_turn);
  for (std::uint8_t index = 0; index < DriveCount; ++index) {
    EXPECT_EQ(table_.slots[index].type_code, in_turn.slots[index].type_code);
    EXPECT_STREQ(table_.slots[index].line.data(), in_turn.slots[index].line.data());
  }
}

TEST_F(ThreadLetterWorkersTest, StuckRootIsUnreadableUnderItsOwnKindAndTheOthersKeepFigures) {
  drives_.StallAt('N', GatedDrives::Stall::kRoot);
  Scan();
  EXPECT_EQ(Line('N'), " N:  Disk Read Error");
  EXPECT_EQ(Type('N'), kDriveRemote);
  EXPECT_EQ(Line('C'), AnsweredLine('C'));
  EXPECT_EQ(Line('P'), AnsweredLine('P'));
  EXPECT_EQ(Line('Q'), " Q:  No drive");
}

struct StuckTypeCase {
  const char* name;
  bool unknown_box;
  const char* line;
};

class StuckTypeQueryTest : public ThreadLetterWorkersTest,
                           public ::testing::WithParamInterface<StuckTypeCase> {};

// The type query of a letter mapped to a dead share can be what stalls: the
// letter then counts as a drive whose type cannot be determined, measured
// only while "Unknown" is checked.
TEST_P(StuckTypeQueryTest, CountsAsTypeUnknown) {
  DriveBoxes boxes = kAllChecked;
  boxes.unknown = GetParam().unknown_box;
  drives_.StallAt('X', GatedDrives::Stall::kTypeQuery);
  Scan(boxes);
  EXPECT_EQ(Type('X'), kDriveUnknown);
  EXPECT_EQ(Line('X'), GetParam().line);
  EXPECT_EQ(Line('C'), AnsweredLine('C'));
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, StuckTypeQueryTest,
    ::testing::Values(StuckTypeCase{"UnknownChecked", true, " X:  Disk Read Error"},
                      StuckTypeCase{"UnknownClear", false, " X:  Unknown"}),
    [](const ::testing::TestParamInfo<StuckTypeCase>& info) { return info.param.name; });

TEST_F(ThreadLetterWorkersTest, StuckDrivesAreWaitedForAtTheSameTime) {
  drives_.StallAt('N', GatedDrives::Stall::kRoot);
  drives_.StallAt('P', GatedDrives::Stall::kRoot);
  drives_.StallAt('X', GatedDrives::Stall::kTypeQuery);
  Scan();
  EXPECT_EQ(drives_.most_stuck_at_once(), 3);
  EXPECT_EQ(Line('N'), " N:  Disk Read Error");
  EXPECT_EQ(Line('P'), " P:  Disk Read Error");
  EXPECT_EQ(Line('X'), " X:  Disk Read Error");
}

TEST_F(ThreadLetterWorkersTest, StuckLetterIsNotAskedAgainUntilItsCallReturns) {
  drives_.StallAt('N', GatedDrives::Stall::kRoot);
  Scan();
  ASSERT_EQ(drives_.stalled_calls('N'), 1);

  for (int refresh = 0; refresh < 3; ++refresh) Scan();
  EXPECT_EQ(drives_.stalled_calls('N'), 1) << "a REFRESH started another call on the stuck drive";
  EXPECT_EQ(Line('N'), " N:  Disk Read Error");
  EXPECT_EQ(Type('N'), kDriveRemote);
  EXPECT_EQ(Line('C'), AnsweredLine('C'));

  drives_.Open('N');
  ASSERT_TRUE(Eventually([&] { return !workers_->StillRunning(Index('N')); }));
  Scan();
  EXPECT_EQ(Line('N'), AnsweredLine('N'));
}

TEST_F(ThreadLetterWorkersTest, LettingGoOfTheWorkersDoesNotWaitForAStuckCall) {
  // Unreachable, so that the root is the stuck thread's last call of the fake
  // and the test knows when the thread is done with it.
  fake_['N'].reachable = false;
  drives_.StallAt('N', GatedDrives::Stall::kRoot);
  Scan();
  ASSERT_TRUE(Eventually([&] { return drives_.stalled_calls('N') == 1; }));
  workers_.reset();  // would hang here, and the test time out, if it waited
  drives_.Open('N');
  EXPECT_TRUE(Eventually([&] { return drives_.calls_in_progress() == 0; }));
}

}  // namespace
}  // namespace quorbel
