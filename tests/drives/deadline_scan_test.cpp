// Drives that do not answer: the scan waits for all of them at once, at most
// the deadline, and reports the rest as unreadable without waiting for them
// again while their call is stuck.
#include <gtest/gtest.h>

#include <string>

#include "drives/fake_letter_workers.h"
#include "drives/scan.h"

namespace quorbel {
namespace {

using testing::FakeDriveSource;
using testing::FakeLetterWorkers;
using testing::MountedDrive;

// Milliseconds on the fake workers' own clock, now_ms, which the tests also move by hand.
constexpr std::int64_t kDeadline = 50;
constexpr DriveBoxes kAll{true, true, true, true, true};
// What follows the letter for 3000000 in all with 1000000 free. The free share, 33.3%, is cut to
// 33, and the used share is 100 less that, hence 67.
constexpr char kFigures[] = "     3000k      2000k( 67%)      1000k( 33%)";

// Takes a capital letter: anything below 'A' would wrap to a huge index in the cast.
std::string Line(const DriveTable& table, char letter) {
  return table.slots[static_cast<std::size_t>(letter - 'A')].line.data();
}
// Drops the five characters of a prefix such as " N:  ", so one expected text fits any letter.
// substr throws if the line is shorter than that.
std::string Tail(const DriveTable& table, char letter) {
  return Line(table, letter).substr(5);
}

// Four drives of equal size, so that kFigures fits each of them. M is a second remote drive beside
// N: when only N is held up, M shows that its type is not the cause.
class DeadlineScanTest : public ::testing::Test {
 protected:
  DeadlineScanTest() {
    source_['C'] = MountedDrive(kDriveFixed, 3000000, 1000000);
    source_['M'] = MountedDrive(kDriveRemote, 3000000, 1000000);
    source_['N'] = MountedDrive(kDriveRemote, 3000000, 1000000);
    source_['U'] = MountedDrive(kDriveUnknown, 3000000, 1000000);
  }

  // Runs one scan; returns how long it waited.
  std::int64_t Scan(const DriveBoxes& boxes = kAll) {
    // The clock runs on from scan to scan within a test, so the wait is a difference and not the
    // clock's reading.
    const std::int64_t before = workers_.now_ms;
    ScanDrives(workers_, boxes, table_, kDeadline);
    // Checked after each scan made through this helper, so the tests that refresh also prove that
    // no letter has two calls running at once.
    EXPECT_EQ(workers_.start_while_running, 0) << "a stuck letter was started again";
    EXPECT_EQ(workers_.scans_left_open, 0);
    return workers_.now_ms - before;
  }

  // Must stay above workers_, which is built from it. The drives are put in later, in the
  // constructor's body.
  FakeDriveSource source_;
  FakeLetterWorkers workers_{source_};
  DriveTable table_;
};

TEST_F(DeadlineScanTest, DrivesThatAnswerCostNoWait) {
  EXPECT_EQ(Scan(), 0);
  for (char letter : {'C', 'M', 'N', 'U'}) EXPECT_EQ(Tail(table_, letter), kFigures) << letter;
  EXPECT_EQ(Tail(table_, 'Q'), "No drive");
  // One start per letter, counting those without a drive.
  EXPECT_EQ(workers_.starts_total(), DriveCount);
}

TEST_F(DeadlineScanTest, HungDriveIsReadErrorAfterTheDeadlineAndTheOthersKeepTheirFigures) {
  workers_.Hang('N');
  // The other drives answer at once, so the whole wait is N's.
  EXPECT_EQ(Scan(), kDeadline);
  EXPECT_EQ(Line(table_, 'N'), " N:  Disk Read Error");
  // The type survives the missing answer because it can be known without asking the drive.
  EXPECT_EQ(table_.slots['N' - 'A'].type_code, kDriveRemote);
  for (char letter : {'C', 'M', 'U'}) EXPECT_EQ(Tail(table_, letter), kFigures) << letter;
}

TEST_F(DeadlineScanTest, HungDrivesAreWaitedForTogether) {
  for (char letter : {'M', 'N', 'U'}) workers_.Hang(letter);
  EXPECT_EQ(Scan(), kDeadline) << "three hung drives must cost one deadline, not three";
  for (char letter : {'M', 'N', 'U'}) EXPECT_EQ(Tail(table_, letter), "Disk Read Error");
  EXPECT_EQ(Tail(table_, 'C'), kFigures);
}

struct SlowCase {
  // Becomes part of the test's name, so gtest needs it unique and made of letters and digits.
  const char* name;
  std::int64_t answer_after_ms;
  const char* tail;
  std::int64_t waited_ms;
};

class SlowDriveTest : public DeadlineScanTest, public ::testing::WithParamInterface<SlowCase> {};

// Only N is slow, so the wait is the smaller of its answer time and the deadline: 10 gives 10,
// while 51 gives 50.
TEST_P(SlowDriveTest, AnswerCountsWhenItComesByTheDeadline) {
  workers_.AnswerAfter('N', GetParam().answer_after_ms);
  EXPECT_EQ(Scan(), GetParam().waited_ms);
  EXPECT_EQ(Tail(table_, 'N'), GetParam().tail);
  EXPECT_EQ(Tail(table_, 'C'), kFigures);
}

// The deadline itself still counts: an answer at 50 gives figures, one at 51 a read error.
INSTANTIATE_TEST_SUITE_P(
    DeadlineScan, SlowDriveTest,
    ::testing::Values(SlowCase{"Soon", 10, kFigures, 10},
                      SlowCase{"JustInTime", kDeadline - 1, kFigures, kDeadline - 1},
                      SlowCase{"AtTheDeadline", kDeadline, kFigures, kDeadline},
                      SlowCase{"JustLate", kDeadline + 1, "Disk Read Error", kDeadline},
                      SlowCase{"MuchLater", 100 * kDeadline, "Disk Read Error", kDeadline}),
    [](const ::testing::TestParamInfo<SlowCase>& info) { return info.param.name; });

TEST_F(DeadlineScanTest, InterruptedWaitsDoNotEndTheScanEarly) {
  workers_.AnswerAfter('N', 30);
  workers_.InterruptWaits(5);
  // Exactly 30: an interruption may neither cut the wait short nor make it begin anew.
  EXPECT_EQ(Scan(), 30);
  EXPECT_EQ(Tail(table_, 'N'), kFigures);
}

TEST_F(DeadlineScanTest, StuckDriveIsNotStartedAgainUntilItsCallReturns) {
  workers_.Hang('N');
  Scan();
  const int n = 'N' - 'A';
  // The counts below build on this first start, so the test stops here if it is wrong.
  ASSERT_EQ(workers_.starts[n], 1);

  // REFRESH while the call is stuck: no new call, no wait, the same verdict.
  for (int refresh = 0; refresh < 3; ++refresh) {
    EXPECT_EQ(Scan(), 0);
    EXPECT_EQ(workers_.starts[n], 1);
    EXPECT_EQ(Tail(table_, 'N'), "Disk Read Error");
    EXPECT_EQ(Tail(table_, 'M'), kFigures);
  }

  // Ends the stuck call, which frees the letter: the next scan makes a second call, and that one
  // answers at once.
  workers_.Release('N');
  EXPECT_EQ(Scan(), 0);
  EXPECT_EQ(workers_.starts[n], 2);
  EXPECT_EQ(Tail(table_, 'N'), kFigures);
}

TEST_F(DeadlineScanTest, LateDriveIsLeftAloneUntilItsWorkEnds) {
  workers_.AnswerAfter('N', 3 * kDeadline);
  Scan();  // gives up at the deadline; N's work ends at 3 × deadline
  EXPECT_EQ(Tail(table_, 'N'), "Disk Read Error");
  // Applies to the next call only; the one already running keeps its end at 150.
  workers_.AnswerAfter('N', 0);
  workers_.now_ms += kDeadline;  // still before its end
  Scan();
  EXPECT_EQ(workers_.starts['N' - 'A'], 1);
  EXPECT_EQ(Tail(table_, 'N'), "Disk Read Error");
  // The clock now reads exactly 150, so work counts as ended at its very end time.
  workers_.now_ms += kDeadline;  // now past it
  Scan();
  EXPECT_EQ(workers_.starts['N' - 'A'], 2);
  EXPECT_EQ(Tail(table_, 'N'), kFigures);
}

// While a letter's call is stuck, the type rule still decides its line: the
// type known without asking (Linux: the mount table; Windows: 0) and the
// boxes at this scan.
struct StuckLineCase {
  const char* name;
  bool types_known;  // false: as on Windows
  DriveBoxes boxes_on_refresh;
  DriveTypeCode type;
  const char* tail;
};

class StuckLineTest : public DeadlineScanTest,
                      public ::testing::WithParamInterface<StuckLineCase> {};

// The first scan leaves N's call stuck with every box checked; the second judges the line afresh
// by its own boxes, with no answer to go on.
TEST_P(StuckLineTest, TypeRuleDecidesTheStuckLettersLine) {
  const StuckLineCase& c = GetParam();
  if (!c.types_known) workers_.ForgetTypesWithoutAnswer();
  workers_.Hang('N');
  Scan();
  Scan(c.boxes_on_refresh);
  EXPECT_EQ(table_.slots['N' - 'A'].type_code, c.type);
  EXPECT_EQ(Tail(table_, 'N'), c.tail);
}

// The fourth flag is the box for remote drives, the fifth the one for unknown types.
constexpr DriveBoxes kAllButRemote{true, true, true, false, true};
constexpr DriveBoxes kAllButUnknown{true, true, true, true, false};

// A cleared box puts the type's name in place of the read error. Where N's type is not known, its
// line follows the "Unknown" box, so clearing the remote box changes nothing.
INSTANTIATE_TEST_SUITE_P(
    DeadlineScan, StuckLineTest,
    ::testing::Values(
        StuckLineCase{"KnownTypeMeasured", true, kAll, kDriveRemote, "Disk Read Error"},
        StuckLineCase{"KnownTypeBoxCleared", true, kAllButRemote, kDriveRemote, "Remote(network)"},
        StuckLineCase{"UnknownTypeMeasured", false, kAll, kDriveUnknown, "Disk Read Error"},
        StuckLineCase{"UnknownTypeBoxCleared", false, kAllButUnknown, kDriveUnknown, "Unknown"},
        StuckLineCase{"UnknownTypeRemoteBoxCleared", false, kAllButRemote, kDriveUnknown,
                      "Disk Read Error"}),
    [](const ::testing::TestParamInfo<StuckLineCase>& info) { return info.param.name; });

TEST_F(DeadlineScanTest, ZeroDeadlineTakesOnlyWhatIsReady) {
  workers_.AnswerAfter('M', 1);
  // Called directly because Scan() always passes kDeadline. M, ready at 1, is already too late,
  // while C's answer is there at 0 and is still taken.
  ScanDrives(workers_, kAll, table_, 0);
  EXPECT_EQ(workers_.now_ms, 0);
  EXPECT_EQ(Tail(table_, 'M'), "Disk Read Error");
  EXPECT_EQ(Tail(table_, 'C'), kFigures);
}

}  // namespace
}  // namespace quorbel
