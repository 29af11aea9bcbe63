// The states of listed drives as a scheduled run or a monitoring check judges
// them: the settings' limits read through the profile seam, the drives
// measured through the source and workers, the verdict from the scan's table.
#include "drives/drive_states.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "drives/fake_drive_source.h"
#include "drives/fake_letter_workers.h"
#include "messages/errors.h"
#include "settings/alert_limit.h"
#include "settings/fake_profile.h"

namespace quorbel {
namespace {

using testing::FakeDrive;
using testing::FakeDriveSource;
using testing::FakeProfile;
using testing::MountedDrive;
using StoredValues = std::map<std::pair<std::string, std::string>, std::string>;

// 100 MB drives: a free share of n% is n million bytes, and the line shows
// the used share as 100 less the free share, truncated.
constexpr std::uint64_t kTotal = 100'000'000;
FakeDrive WithFree(std::uint64_t free_bytes, DriveTypeCode type = kDriveFixed) {
  return MountedDrive(type, kTotal, free_bytes);
}

struct Judged {
  std::vector<DriveVerdict> verdicts;
  std::vector<std::string> problems;
  const DriveVerdict& operator[](char letter) const {
    for (const DriveVerdict& verdict : verdicts) {
      if (verdict.letter == letter) return verdict;
    }
    static const DriveVerdict none{};
    ADD_FAILURE() << letter << ": is not listed";
    return none;
  }
};

// One scan of the drives with every box checked, judged by the limits the
// profile holds. Letters in hang never answer.
Judged JudgeWith(const StoredValues& stored, const std::map<char, FakeDrive>& drives,
                 const std::string& hang = "") {
  FakeDriveSource source;
  for (const auto& [letter, drive] : drives) source[letter] = drive;
  testing::FakeLetterWorkers workers(source);
  for (const char letter : hang) workers.Hang(letter);
  const DriveBoxes boxes{true, true, true, true, true};
  DriveTable table;
  ScanDrives(workers, boxes, table);
  FakeProfile profile;
  profile.values = stored;
  AlertLimits limits = ReadAlertLimits(profile);
  Judged judged{JudgeDrives(table, boxes, limits.limits), std::move(limits.problems)};
  // Letters without a drive are listed with "Unknown" checked; only the
  // drives count here.
  std::erase_if(judged.verdicts, [](const DriveVerdict& v) { return v.type == kDriveNoRootDir; });
  return judged;
}

struct LevelCase {
  const char* name;
  StoredValues stored;
  std::uint64_t free_bytes;  // F:'s and G:'s free space
  DriveState f_state;        // F: has its own section where the case gives one
  std::string f_reason;
  DriveState g_state;  // G: follows [Alert] alone
  std::size_t problems = 0;
};

TEST(DriveStatesTest, LevelsSharesFloorsAndPerDriveSections) {
  using enum DriveState;
  const StoredValues warn90 = {{{"Alert", "UsedPercent"}, "90"}};
  const StoredValues floor10m = {{{"Alert", "FreeBelow"}, "10M"}};
  const StoredValues both = {{{"Alert", "UsedPercent"}, "90"}, {{"Alert", "FreeBelow"}, "5M"}};
  const StoredValues two_levels = {{{"Alert", "UsedPercent"}, "90"},
                                   {{"Alert", "CriticalUsedPercent"}, "95"}};
  const std::vector<LevelCase> cases = {
      {"no_limits", {}, 0, kOk, "", kOk},
      // Shares compare the used share the line shows.
      {"share_just_under", warn90, 11'000'000, kOk, "", kOk},
      {"share_at", warn90, 10'999'999, kWarning, "90% used (limit 90%)", kWarning},
      {"share_over", warn90, 9'000'000, kWarning, "91% used (limit 90%)", kWarning},
      {"share_with_sign",
       {{{"Alert", "UsedPercent"}, " 90 % "}},
       10'000'000,
       kWarning,
       "90% used (limit 90%)",
       kWarning},
      // Floors compare bytes: below means strictly fewer.
      {"floor_at", floor10m, 10'000'000, kOk, "", kOk},
      {"floor_just_under", floor10m, 9'999'999, kWarning,
       "91% used, 9.9 MB free (limit under 10 MB free)", kWarning},
      {"floor_over", floor10m, 10'000'001, kOk, "", kOk},
      {"floor_in_kilo",
       {{{"Alert", "FreeBelow"}, "10000k"}},
       9'999'999,
       kWarning,
       "91% used, 9.9 MB free (limit under 10 MB free)",
       kWarning},
      {"floor_with_fraction",
       {{{"Alert", "FreeBelow"}, "0.01G"}},
       9'999'999,
       kWarning,
       "91% used, 9.9 MB free (limit under 10 MB free)",
       kWarning},
      // Both set: both must hold.
      {"both_share_only", both, 8'000'000, kOk, "", kOk},
      {"both_floor_only",
       {{{"Alert", "UsedPercent"}, "99"}, {{"Alert", "FreeBelow"}, "5M"}},
       4'000'000,
       kOk,
       "",
       kOk},
      {"both_hold", both, 4'999'999, kWarning,
       "96% used, 4.9 MB free (limit 90% and under 5 MB free)", kWarning},
      // The critical level wins over the warning level.
      {"warning_below_critical", two_levels, 6'000'000, kWarning, "94% used (limit 90%)", kWarning},
      {"critical_at", two_levels, 5'000'000, kCritical, "95% used (critical limit 95%)", kCritical},
      {"critical_floor",
       {{{"Alert", "CriticalFreeBelow"}, "1M"}},
       999'999,
       kCritical,
       "100% used, 999 kB free (critical limit under 1 MB free)",
       kCritical},
      {"critical_alone_under_it",
       {{{"Alert", "CriticalUsedPercent"}, "95"}},
       6'000'000,
       kOk,
       "",
       kOk},
      // A letter's section overrides key by key; G: keeps the defaults.
      {"override_higher",
       {{{"Alert", "UsedPercent"}, "90"}, {{"Alert F:", "UsedPercent"}, "95"}},
       8'000'000,
       kOk,
       "",
       kWarning},
      {"override_reached",
       {{{"Alert", "UsedPercent"}, "90"}, {{"Alert F:", "UsedPercent"}, "95"}},
       5'000'000,
       kWarning,
       "95% used (limit 95%)",
       kWarning},
      {"override_adds_a_floor",
       {{{"Alert", "UsedPercent"}, "90"}, {{"Alert F:", "FreeBelow"}, "9M"}},
       8'000'000,
       kWarning,
       "92% used, 8 MB free (limit 90% and under 9 MB free)",
       kWarning},
      {"override_turns_warning_off",
       {{{"Alert", "UsedPercent"}, "90"}, {{"Alert F:", "UsedPercent"}, "0"}},
       1'000'000,
       kOk,
       "",
       kWarning},
      {"warning_off_critical_kept",
       {{{"Alert", "UsedPercent"}, "90"},
        {{"Alert", "CriticalUsedPercent"}, "98"},
        {{"Alert F:", "UsedPercent"}, "0"}},
       1'000'000,
       kCritical,
       "99% used (critical limit 98%)",
       kCritical},
      {"override_turns_critical_off",
       {{{"Alert", "CriticalFreeBelow"}, "2M"}, {{"Alert F:", "CriticalFreeBelow"}, "0"}},
       1'000'000,
       kOk,
       "",
       kCritical},
      {"empty_override_keeps_default",
       {{{"Alert", "UsedPercent"}, "90"}, {{"Alert F:", "UsedPercent"}, ""}},
       5'000'000,
       kWarning,
       "95% used (limit 90%)",
       kWarning},
      // Values that cannot be read turn their one limit off and are said.
      {"share_unreadable", {{{"Alert", "UsedPercent"}, "ninety"}}, 1'000'000, kOk, "", kOk, 1},
      {"share_over_100", {{{"Alert", "UsedPercent"}, "101"}}, 0, kOk, "", kOk, 1},
      {"share_negative", {{{"Alert", "UsedPercent"}, "-5"}}, 0, kOk, "", kOk, 1},
      {"floor_without_unit", {{{"Alert", "FreeBelow"}, "100"}}, 0, kOk, "", kOk, 1},
      {"floor_unknown_unit", {{{"Alert", "FreeBelow"}, "10X"}}, 0, kOk, "", kOk, 1},
      {"floor_too_fine", {{{"Alert", "FreeBelow"}, "1.0001k"}}, 0, kOk, "", kOk, 1},
      {"unreadable_keeps_the_other_limit",
       {{{"Alert", "UsedPercent"}, "abc"}, {{"Alert", "CriticalUsedPercent"}, "95"}},
       1'000'000,
       kCritical,
       "99% used (critical limit 95%)",
       kCritical,
       1},
      {"unreadable_in_a_drive_section",
       {{{"Alert", "UsedPercent"}, "90"}, {{"Alert F:", "UsedPercent"}, "lots"}},
       1'000'000,
       kOk,
       "",
       kWarning,
       1},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Judged judged =
        JudgeWith(c.stored, {{'F', WithFree(c.free_bytes)}, {'G', WithFree(c.free_bytes)}});
    EXPECT_EQ(judged['F'].state, c.f_state) << StateWord(judged['F'].state);
    EXPECT_EQ(judged['F'].reason, c.f_reason);
    EXPECT_EQ(judged['G'].state, c.g_state) << StateWord(judged['G'].state);
    EXPECT_EQ(judged.problems.size(), c.problems);
    for (const std::string& problem : judged.problems) {
      EXPECT_NE(problem.find("that limit is off"), std::string::npos) << problem;
    }
  }
}

TEST(DriveStatesTest, UnreadableValuesAreSaidOnceNamingTheirSectionAndKey) {
  const Judged judged =
      JudgeWith({{{"Alert", "FreeBelow"}, "100"}, {{"Alert H:", "CriticalUsedPercent"}, "200"}},
                {{'C', WithFree(50'000'000)}});
  EXPECT_EQ(
      judged.problems,
      (std::vector<std::string>{
          "[Alert] FreeBelow=100: not a size such as 100G; that limit is off",
          "[Alert H:] CriticalUsedPercent=200: not a share from 1 to 100; that limit is off"}));
}

TEST(DriveStatesTest, DrivesThatCannotBeMeasuredByTheirCause) {
  using enum DriveState;
  FakeDrive empty_reader;
  empty_reader.type = kDriveRemovable;
  empty_reader.no_medium = true;
  FakeDrive empty_cd = empty_reader;
  empty_cd.type = kDriveCdrom;
  FakeDrive failing_stick;
  failing_stick.type = kDriveRemovable;  // reachable false, and not for want of a medium
  FakeDrive failing_share;
  failing_share.type = kDriveRemote;
  FakeDrive refusing_disk = WithFree(0);
  refusing_disk.extended = ExtendedQuery::kFailed;
  // A source that says "no medium" of a fixed disk or a share is not
  // believed: only removable and optical drives are ever empty.
  const Judged judged = JudgeWith({},
                                  {{'E', empty_reader},
                                   {'F', empty_cd},
                                   {'G', failing_stick},
                                   {'H', failing_share},
                                   {'I', refusing_disk},
                                   {'N', WithFree(50'000'000, kDriveRemote)}},
                                  "N");
  EXPECT_EQ(judged['E'].state, kNoMedium);
  EXPECT_EQ(judged['E'].reason, "no medium");
  EXPECT_EQ(judged['F'].state, kNoMedium);
  EXPECT_EQ(judged['G'].state, kError);
  EXPECT_EQ(judged['G'].reason, "cannot be read (the system gave no figures)");
  EXPECT_EQ(judged['H'].state, kError);
  EXPECT_EQ(judged['I'].state, kError);
  EXPECT_EQ(judged['N'].state, kError);
  EXPECT_EQ(judged['N'].reason, "cannot be read (no answer within 5 s)");
  EXPECT_EQ(ResultOf(kNoMedium), CheckResult::kOk);
  EXPECT_EQ(ResultOf(kError), CheckResult::kCritical);
  EXPECT_EQ(WorstResult(judged.verdicts), CheckResult::kCritical);
}

TEST(DriveStatesTest, NoMediumIsBelievedOfRemovableAndOpticalDrivesOnly) {
  FakeDrive share;
  share.type = kDriveRemote;
  share.no_medium = true;
  FakeDrive disk;
  disk.type = kDriveFixed;
  disk.no_medium = true;
  const Judged judged = JudgeWith({}, {{'D', disk}, {'H', share}});
  EXPECT_EQ(judged['D'].state, DriveState::kError);
  EXPECT_EQ(judged['H'].state, DriveState::kError);
}

TEST(DriveStatesTest, LevelsAsUsedBytesForGraphs) {
  EXPECT_EQ(LevelInUsedBytes({}, kTotal), std::nullopt);
  EXPECT_EQ(LevelInUsedBytes({90, 0}, kTotal), 90'000'000u);
  EXPECT_EQ(LevelInUsedBytes({0, 10'000'000}, kTotal), 90'000'000u);
  // Both must hold: the later of the two.
  EXPECT_EQ(LevelInUsedBytes({90, 5'000'000}, kTotal), 95'000'000u);
  EXPECT_EQ(LevelInUsedBytes({95, 10'000'000}, kTotal), 95'000'000u);
  EXPECT_EQ(LevelInUsedBytes({0, 2 * kTotal}, kTotal), 0u);
  // No overflow on the largest sizes.
  constexpr std::uint64_t kHuge = 18'000'000'000'000'000'000u;
  EXPECT_EQ(LevelInUsedBytes({90, 0}, kHuge), 16'200'000'000'000'000'000u);
  EXPECT_EQ(LevelInUsedBytes({33, 0}, 1'000'000'007u), 330'000'002u);
}

TEST(DriveStatesTest, BytesAsPeopleReadThem) {
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {0, "0 B"},
      {999, "999 B"},
      {1000, "1 kB"},
      {1500, "1.5 kB"},
      {9'999'999, "9.9 MB"},
      {10'000'000, "10 MB"},
      {8'000'000'000, "8 GB"},
      {123'456'789'012, "123 GB"},
      {1'200'000'000'000, "1.2 TB"},
      {18'446'744'073'709'551'615u, "18 EB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(ReadableBytes(bytes), text) << bytes;
}

// A drive that gave no figures says why, and only a drive at fault is an
// alert: one this user may not enter, or one that went while it was
// measured, is no news about the drive, whatever its limits.
TEST(DriveStatesTest, EveryDriveWithoutFiguresSaysWhyAndOnlyAFaultAlerts) {
  struct WhyCase {
    const char* name;
    SlotCondition condition;
    const char* unread_reason;
    DriveState state;
    const char* reason;
  };
  const WhyCase cases[] = {
      {"failed", SlotCondition::kUnreadable, "Input/output error", DriveState::kError,
       "cannot be read (Input/output error)"},
      {"failed without a word", SlotCondition::kUnreadable, "", DriveState::kError,
       "cannot be read (the system gave no figures)"},
      {"no answer", SlotCondition::kNoAnswer, "", DriveState::kError,
       "cannot be read (no answer within 5 s)"},
      {"no access", SlotCondition::kNoAccess, "Permission denied", DriveState::kNoAccess,
       "no access (Permission denied)"},
      {"gone", SlotCondition::kGone, "", DriveState::kGone, "gone (no longer mounted at /mnt/x)"},
      {"no library", SlotCondition::kLibraryMissing, "", DriveState::kError,
       "cannot be read (KERNEL32.DLL did not load)"},
  };
  for (const WhyCase& row : cases) {
    SCOPED_TRACE(row.name);
    DriveTable table;
    DriveSlot& slot = table.slots[4];
    slot.type_code = kDriveFixed;
    slot.condition = row.condition;
    slot.unread_reason = row.unread_reason;
    slot.place = {"/mnt/x", "ext4"};
    LimitsByLetter limits{};
    limits[4].critical.used_percent = 1;
    const std::vector<DriveVerdict> verdicts =
        JudgeDrives(table, DriveBoxes{true, true, true, true, true}, limits);
    const auto e = std::find_if(verdicts.begin(), verdicts.end(),
                                [](const DriveVerdict& verdict) { return verdict.letter == 'E'; });
    ASSERT_NE(e, verdicts.end());
    EXPECT_EQ(e->state, row.state);
    EXPECT_EQ(e->reason, row.reason);
    EXPECT_EQ(Alerting(*e), row.state == DriveState::kError);
    EXPECT_EQ(WorstResult(verdicts),
              row.state == DriveState::kError ? CheckResult::kCritical : CheckResult::kOk);
    // The line keeps what it always said: "Disk Read Error", or the missing
    // library's own message.
    EXPECT_EQ(slot.read_error(), row.condition != SlotCondition::kLibraryMissing);
  }
}

// A drive the system gave no means to measure: the report's reason and the
// line on standard error say the same, so that a reader of either finds
// the other.
TEST(DriveStatesTest, NotMeasuredReadsTheSameInTheReportAsOnStandardError) {
  DriveTable table;
  DriveSlot& slot = table.slots[4];
  slot.type_code = kDriveRemote;
  slot.condition = SlotCondition::kUnreadable;
  slot.unmeasured_reason = "pipe2: Too many open files";
  const std::vector<DriveVerdict> verdicts =
      JudgeDrives(table, DriveBoxes{true, true, true, true, true}, LimitsByLetter{});
  const auto e = std::find_if(verdicts.begin(), verdicts.end(),
                              [](const DriveVerdict& verdict) { return verdict.letter == 'E'; });
  ASSERT_NE(e, verdicts.end());
  EXPECT_EQ(e->state, DriveState::kNotMeasured);
  EXPECT_EQ(e->reason, "cannot be measured (pipe2: Too many open files)");
  EXPECT_EQ(AlertText(*e), NotMeasuredMessage('E', "pipe2: Too many open files"));
  EXPECT_FALSE(Alerting(*e));
}

}  // namespace
}  // namespace quorbel

namespace quorbel {
namespace {

// An ext4-like filesystem: 1000 blocks of 1000 bytes, 50 kept for root.
DiskSpace Ext4Like(std::uint64_t free_blocks) {
  return {1'000'000, free_blocks > 50 ? (free_blocks - 50) * 1000 : 0, free_blocks * 1000};
}

TEST(DfFigures, CountAsDfDoesWithTheReserveNeitherUsedNorRoom) {
  const struct {
    std::uint64_t free_blocks;
    std::uint64_t used;
    std::uint64_t available;
    int percent;
  } cases[] = {
      {1000, 0, 950'000, 0},
      {770, 230'000, 720'000, 25},  // 230/950 = 24.2%: rounded up as df does
      {525, 475'000, 475'000, 50},  // exact
      {50, 950'000, 0, 100},        // only the reserve left: full for a user
      {20, 980'000, 0, 100},        // root wrote into the reserve
  };
  for (const auto& c : cases) {
    const DfFigures df = DfFiguresOf(Ext4Like(c.free_blocks));
    EXPECT_EQ(df.total, 1'000'000u);
    EXPECT_EQ(df.used, c.used) << c.free_blocks;
    EXPECT_EQ(df.available, c.available) << c.free_blocks;
    EXPECT_EQ(df.used_percent, c.percent) << c.free_blocks;
  }
  const DiskSpace huge{~0ULL, ~0ULL / 4, ~0ULL / 2};
  EXPECT_EQ(DfFiguresOf(huge).used_percent, 67);  // no overflow on the largest counts
}

TEST(JudgeFilesystem, LevelsOnDfsScaleAgreeWithThePerformanceData) {
  FilesystemAnswer answer;
  answer.name = "/srv";
  answer.condition = SlotCondition::kFigures;
  const struct {
    std::uint64_t free_blocks;
    DriveLimits limits;
    DriveState state;
  } cases[] = {
      {145, {{90, 0}, {0, 0}, {}}, DriveState::kOk},  // 855/950 = 90% exactly: not over it
      {145, {{89, 0}, {0, 0}, {}}, DriveState::kWarning},
      {146, {{90, 0}, {0, 0}, {}}, DriveState::kOk},
      {144, {{90, 0}, {0, 0}, {}}, DriveState::kWarning},
      {150, {{0, 100'000}, {0, 0}, {}}, DriveState::kOk},  // 100 kB available: not under
      {149, {{0, 100'000}, {0, 0}, {}}, DriveState::kWarning},
      {149, {{95, 100'000}, {0, 0}, {}}, DriveState::kOk},  // both must hold
      {60, {{50, 0}, {99, 0}, {}}, DriveState::kWarning},
      {55, {{50, 0}, {99, 0}, {}}, DriveState::kCritical},
  };
  for (const auto& c : cases) {
    answer.space = Ext4Like(c.free_blocks);
    const DriveVerdict verdict = JudgeFilesystem(answer, c.limits);
    ASSERT_TRUE(verdict.df.has_value());
    // The engines' sense of a limit: reached once the value is over it.
    const auto over = [&](const LevelLimit& level) {
      const auto limit = DfLevelInUsedBytes(level, *verdict.df);
      return limit.has_value() && verdict.df->used > *limit;
    };
    const DriveState by_data = over(c.limits.critical)  ? DriveState::kCritical
                               : over(c.limits.warning) ? DriveState::kWarning
                                                        : DriveState::kOk;
    EXPECT_EQ(verdict.state, c.state) << c.free_blocks;
    EXPECT_EQ(by_data, verdict.state) << c.free_blocks;
  }
}

TEST(JudgeFilesystem, NamesAndFailures) {
  FilesystemAnswer answer;
  answer.name = "/mnt/share";
  answer.condition = SlotCondition::kUnreadable;
  answer.reason = "not mounted";
  const DriveVerdict verdict = JudgeFilesystem(answer, {});
  EXPECT_EQ(verdict.state, DriveState::kError);
  EXPECT_EQ(AlertText(verdict), "/mnt/share not mounted");
  EXPECT_EQ(SummaryText(verdict), "/mnt/share not mounted");
  EXPECT_EQ(verdict.letter, 0);
  answer.condition = SlotCondition::kFigures;
  answer.space = Ext4Like(100);
  answer.letter = 'F';
  const DriveVerdict full = JudgeFilesystem(answer, {{90, 0}, {0, 0}, {}});
  EXPECT_EQ(full.state, DriveState::kWarning);
  EXPECT_EQ(SummaryText(full), "/mnt/share 95% used, 50 kB free");
  EXPECT_EQ(AlertText(full), "/mnt/share 95% used (limit 90%)");
}

}  // namespace
}  // namespace quorbel
