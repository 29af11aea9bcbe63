// Inode levels beside the space levels: the counts a drive reports, the
// share used, the keys of the settings file and the worse-of rule, through
// the same source, workers and profile seams the run uses.
#include "drives/inode_levels.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "drives/check_report.h"
#include "drives/drive_states.h"
#include "drives/fake_drive_source.h"
#include "drives/fake_letter_workers.h"
#include "settings/alert_limit.h"
#include "settings/fake_profile.h"

namespace quorbel {
namespace {

using testing::FakeDrive;
using testing::FakeDriveSource;
using testing::FakeProfile;
using testing::MountedDrive;

// The largest count there can be; a hundred times it no longer fits in 64 bits, so the rows using
// it fail if the share is worked out by plainly multiplying first.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

TEST(InodeLevelsTest, UsedShareRoundsUpAndStaysWithinAHundred) {
  struct Case {
    std::uint64_t total, free;
    int share;
  };
  // One used of 3 is 33.3% and gives 34; 999 used of 1000 is 99.9% and gives 100. With kMax / 2
  // free, the used half is larger by one because the division rounds down, so the share is just
  // over 50% and gives 51.
  const std::vector<Case> cases = {
      {100, 100, 0},       {100, 99, 1},   {100, 3, 97},         {3, 2, 34},
      {1000, 1, 100},      {1000, 0, 100}, {1000, 11, 99},       {kMax, kMax, 0},
      {kMax, kMax - 1, 1}, {kMax, 0, 100}, {kMax, kMax / 2, 51},
  };
  for (const Case& c : cases) {
    const InodeCounts inodes{c.total, c.free};
    EXPECT_EQ(inodes.UsedPercent(), c.share) << c.total << " " << c.free;
  }
}

// A total of 0 means no counts, whatever the free count says. A free count above the total is cut
// to the total, so that total minus free cannot wrap around in unsigned arithmetic.
TEST(InodeLevelsTest, NoCountsWhereTheFilesystemKeepsNone) {
  EXPECT_EQ(InodesFrom(0, 0), std::nullopt);
  EXPECT_EQ(InodesFrom(0, 5), std::nullopt);
  EXPECT_EQ(InodesFrom(10, 4), (InodeCounts{10, 4}));
  EXPECT_EQ(InodesFrom(10, 40), (InodeCounts{10, 10})) << "free above the total";
}

// One drive F: with 100 MB of which used_mb are used and 1000 inodes of
// which inodes_used are, judged by the settings the profile holds.
DriveVerdict JudgeF(const std::map<std::pair<std::string, std::string>, std::string>& stored,
                    std::uint64_t used_mb, std::uint64_t inode_total, std::uint64_t inodes_used,
                    std::vector<std::string>* problems = nullptr) {
  FakeDriveSource source;
  // used_mb must not exceed 100, nor inodes_used the inode total, since both subtractions are
  // unsigned. For example, 96 used leaves 4,000,000 bytes available.
  FakeDrive drive = MountedDrive(kDriveFixed, 100'000'000, (100 - used_mb) * 1'000'000);
  drive.space.inodes_total = inode_total;
  drive.space.inodes_free = inode_total - inodes_used;
  source['F'] = drive;
  // No delay is set for any letter, so the work answers at the clock's current time and the scan
  // has nothing to wait for.
  testing::FakeLetterWorkers workers(source);
  const DriveBoxes boxes{true, true, true, true, true};
  DriveTable table;
  ScanDrives(workers, boxes, table);
  FakeProfile profile;
  profile.values = stored;
  AlertLimits limits = ReadAlertLimits(profile);
  // Assigned, not appended: a caller that passes the same vector again sees the problems of the
  // latest call alone.
  if (problems != nullptr) *problems = limits.problems;
  for (const DriveVerdict& verdict : JudgeDrives(table, boxes, limits.limits)) {
    if (verdict.letter == 'F') return verdict;
  }
  // ADD_FAILURE marks the test failed but does not leave the function, so an empty verdict is
  // returned for the caller to go on with.
  ADD_FAILURE() << "F: is not listed";
  return {};
}

TEST(InodeLevelsTest, TheWorseOfSpaceAndInodesStands) {
  using enum DriveState;
  const std::map<std::pair<std::string, std::string>, std::string> levels = {
      {{"Alert", "UsedPercent"}, "90"},
      {{"Alert", "CriticalUsedPercent"}, "95"},
      {{"Alert", "InodesUsedPercent"}, "95"},
      {{"Alert", "CriticalInodesUsedPercent"}, "99"},
  };
  struct Case {
    const char* name;
    std::uint64_t used_mb, inode_total, inodes_used;
    DriveState state;
    std::string reason;
  };
  // When the two states differ, the reason names only the worse side: at 96 MB and 960 inodes the
  // inode warning goes unmentioned beside the critical space level. When they are equal both are
  // named, space first. A level is reached at its exact value, as 99% against 99 shows, and 995 of
  // 1000 rounds up to 100%.
  const std::vector<Case> cases = {
      {"both under", 50, 1000, 500, kOk, ""},
      {"inodes at warning", 50, 1000, 970, kWarning, "97% of inodes used (limit 95%)"},
      {"inodes at critical", 50, 1000, 995, kCritical, "100% of inodes used (critical limit 99%)"},
      {"space worse", 96, 1000, 960, kCritical, "96% used (critical limit 95%)"},
      {"inodes worse", 91, 1000, 990, kCritical, "99% of inodes used (critical limit 99%)"},
      {"both at warning", 91, 1000, 960, kWarning,
       "91% used (limit 90%), 96% of inodes used (limit 95%)"},
      {"no counts never reach an inode level", 50, 0, 0, kOk, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DriveVerdict verdict = JudgeF(levels, c.used_mb, c.inode_total, c.inodes_used);
    EXPECT_EQ(verdict.state, c.state);
    EXPECT_EQ(verdict.reason, c.reason);
    if (c.inode_total == 0) {
      EXPECT_EQ(verdict.inodes, std::nullopt);
    } else {
      EXPECT_EQ(verdict.inodes, (InodeCounts{c.inode_total, c.inode_total - c.inodes_used}));
    }
  }
  EXPECT_EQ(AlertText(JudgeF(levels, 50, 1000, 970)), "F: 97% of inodes used (limit 95%)");
}

// The 0 under [Alert F:] turns off the warning level that [Alert] sets to 95, and "80%" is read as
// 80. With 97% of inodes used, the critical level alone decides the state.
TEST(InodeLevelsTest, KeysPerDriveOverTheDefaultsAndUnreadableOnesSaid) {
  std::vector<std::string> problems;
  DriveVerdict verdict = JudgeF({{{"Alert", "InodesUsedPercent"}, "95"},
                                 {{"Alert F:", "InodesUsedPercent"}, "0"},
                                 {{"Alert F:", "CriticalInodesUsedPercent"}, "80%"}},
                                50, 1000, 970, &problems);
  EXPECT_EQ(verdict.limits.inodes, (InodeLimits{0, 80}));
  EXPECT_EQ(verdict.state, DriveState::kCritical);
#ifdef _WIN32
  // Windows drives have no inodes: the keys are said, once, to do nothing.
  EXPECT_EQ(problems, std::vector<std::string>{
                          "InodesUsedPercent, CriticalInodesUsedPercent: Windows drives have no "
                          "inodes; those limits do nothing"});
#else
  EXPECT_TRUE(problems.empty());
#endif

  // A value out of range switches its level off instead of being cut to 100. Here 999 of 1000 used
  // rounds up to 100%, so a limit cut to 100 would have been reached and the state would not be
  // kOk.
  verdict = JudgeF({{{"Alert", "InodesUsedPercent"}, "101"}}, 50, 1000, 999, &problems);
  EXPECT_EQ(verdict.state, DriveState::kOk);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0],
            "[Alert] InodesUsedPercent=101: not a share from 1 to 100; that limit is off");
}

TEST(InodeLevelsTest, PerformanceDataForInodesOnlyWhereAnInodeLevelIsSet) {
  RunOutcome outcome;
  // This drive does report inode counts; only a space level is set, and that must not bring the
  // inode figures into the text.
  outcome.verdicts = {JudgeF({{{"Alert", "UsedPercent"}, "90"}}, 50, 1000, 970)};
  EXPECT_EQ(CheckStatusText(outcome).find("inodes"), std::string::npos) << CheckStatusText(outcome);
  outcome.verdicts = {JudgeF({{{"Alert F:", "InodesUsedPercent"}, "95"},
                              {{"Alert F:", "CriticalInodesUsedPercent"}, "99"}},
                             50, 1000, 970)};
  const std::string text = CheckStatusText(outcome);
  // The inode levels are written as counts, not shares: 95% and 99% of 1000 become 950 and 990,
  // after the 970 used and before the range 0 to 1000. The space entry leaves its two level fields
  // empty because no space level is set in this call.
  EXPECT_NE(text.find("'F:'=50000000B;;;0;100000000 'F: inodes'=970;950;990;0;1000\n"),
            std::string::npos)
      << text;
  // A drive without counts has nothing to graph, a level or not.
  outcome.verdicts = {JudgeF({{{"Alert", "InodesUsedPercent"}, "95"}}, 50, 0, 0)};
  EXPECT_EQ(CheckStatusText(outcome).find("inodes"), std::string::npos);
}

}  // namespace
}  // namespace quorbel
