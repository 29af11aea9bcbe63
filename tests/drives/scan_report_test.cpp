/*
 * Checks the way from drives to report: a scan fills a table with one text line and type code per
 * letter, then ShowDrives picks lines from that table, and ReportFileText joins them for the file.
 * The boxes act twice, first deciding what the scan measures and later which lines are listed, and
 * the two steps may be given different boxes. Scans run over fake drives whose counters reveal
 * whether a drive was touched.
 */
#include <gtest/gtest.h>

#include <string>

#include "drives/fake_drive_source.h"
#include "drives/report.h"
#include "drives/scan.h"
#include "drives/scan_in_turn.h"

namespace quorbel {
namespace {

using testing::FakeDrive;
using testing::FakeDriveSource;
using testing::MountedDrive;
using testing::ScanInTurn;

std::string Line(const DriveTable& table, char letter) {
  return table.slots[static_cast<std::size_t>(letter - 'A')].line.data();
}

// What OneDrive's sizes give: 1000k of 3000k is 33.3 per cent, cut to 33, and the used share is
// its complement, 67 rather than 66.
constexpr char kFigures[] = "     3000k      2000k( 67%)      1000k( 33%)";

// One drive of the given type, present and measurable.
FakeDriveSource OneDrive(char letter, DriveTypeCode type) {
  // Letters not set here keep the fake's default, which a scan reports as "No drive".
  FakeDriveSource source;
  source[letter] = MountedDrive(type, 3000000, 1000000);
  return source;
}

struct MeasuringCase {
  DriveTypeCode type;
  // In order: hard disk, removable, CD-ROM, remote, unknown.
  DriveBoxes boxes;
  const char* expected_tail;  // what follows the " X:  " prefix
};

class MeasuringRule : public ::testing::TestWithParam<MeasuringCase> {};

TEST_P(MeasuringRule, MeasuresOrNamesTheKind) {
  const MeasuringCase& c = GetParam();
  FakeDriveSource source = OneDrive('E', c.type);
  DriveTable table;
  ScanInTurn(source, c.boxes, table);
  EXPECT_EQ(Line(table, 'E'), std::string(" E:  ") + c.expected_tail);
  EXPECT_EQ(table.slots[4].type_code, c.type);
  // The expected tail also settles the call count: figures require exactly one root check, while a
  // kind word must come from the type code alone.
  const bool measured = std::string(c.expected_tail) == kFigures;
  EXPECT_EQ(source.reach_calls[4], measured ? 1 : 0) << "drive touched against the rule";
}

constexpr DriveBoxes kNone{false, false, false, false, false};
constexpr DriveBoxes kAll{true, true, true, true, true};

// Removable, CD-ROM, remote and unknown drives each appear with their box clear and with only that
// box checked. RAM disks, like hard disks, are measured with every box clear. A missing root or an
// undefined code, negative ones included, stays unmeasured even with every box checked.
INSTANTIATE_TEST_SUITE_P(
    ScanDrives, MeasuringRule,
    ::testing::Values(MeasuringCase{kDriveUnknown, kNone, "Unknown"},
                      MeasuringCase{kDriveUnknown, {false, false, false, false, true}, kFigures},
                      MeasuringCase{kDriveNoRootDir, kAll, "No drive"},
                      MeasuringCase{kDriveRemovable, kNone, "Removable"},
                      MeasuringCase{kDriveRemovable, {false, true, false, false, false}, kFigures},
                      // Hard disks are measured even with their box clear.
                      MeasuringCase{kDriveFixed, kNone, kFigures},
                      MeasuringCase{kDriveRemote, kNone, "Remote(network)"},
                      MeasuringCase{kDriveRemote, {false, false, false, true, false}, kFigures},
                      MeasuringCase{kDriveCdrom, kNone, "CD-ROM"},
                      MeasuringCase{kDriveCdrom, {false, false, true, false, false}, kFigures},
                      MeasuringCase{kDriveRamDisk, kNone, kFigures},
                      MeasuringCase{7, kAll, "Undefined"}, MeasuringCase{-3, kAll, "Undefined"}));

TEST(ScanDrives, EverySlotStartsWithItsLetter) {
  FakeDriveSource source;
  DriveTable table;
  ScanInTurn(source, kAll, table);
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    EXPECT_EQ(Line(table, letter), std::string(" ") + letter + ":  No drive");
  }
  // One pass over all the letters begins a single scan, not one per letter.
  EXPECT_EQ(source.scans, 1);
}

TEST(ScanDrives, EmptyCdDriveWithItsBoxCheckedIsReadError) {
  FakeDriveSource source;
  source['D'].type = kDriveCdrom;  // present, no disc
  DriveTable table;
  ScanInTurn(source, {true, false, true, false, false}, table);
  EXPECT_EQ(Line(table, 'D'), " D:  Disk Read Error");
  // No size query was made, so the error comes from the root check.
  EXPECT_EQ(source.extended_total(), 0);
}

TEST(ScanDrives, RescanOverwritesEverySlot) {
  FakeDriveSource source = OneDrive('D', kDriveCdrom);
  DriveTable table;
  ScanInTurn(source, kAll, table);
  // The table is reused without clearing, so figures left from the first scan would show up here.
  source['D'] = FakeDrive{};
  ScanInTurn(source, kAll, table);
  EXPECT_EQ(Line(table, 'D'), " D:  No drive");
  EXPECT_EQ(table.slots[3].type_code, kDriveNoRootDir);
}

TEST(ShowDrives, HeaderAloneWhenEveryBoxIsClear) {
  FakeDriveSource source = OneDrive('C', kDriveFixed);
  DriveTable table;
  ScanInTurn(source, kAll, table);
  // The scan had every box checked, so the drive is in the table and only the boxes given here
  // keep it out.
  const auto lines = ShowDrives(table, kNone);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Drive   Total       Used             Free");
  EXPECT_EQ(ReportFileText(lines), "Drive   Total       Used             Free\r\n");
}

TEST(ShowDrives, ListsEachCategoryUnderItsBox) {
  FakeDriveSource source;
  source['A'] = MountedDrive(kDriveRemovable, 1000, 0);
  source['C'] = MountedDrive(kDriveFixed, 1000, 0);
  source['D'] = MountedDrive(kDriveCdrom, 1000, 0);
  source['F'] = MountedDrive(kDriveRemote, 1000, 0);
  source['G'] = MountedDrive(kDriveRamDisk, 1000, 0);
  source['H'] = MountedDrive(kDriveUnknown, 1000, 0);
  // A code outside the named kinds, to be listed with the unknown drives.
  source['I'] = MountedDrive(9, 1000, 0);
  DriveTable table;
  ScanInTurn(source, kAll, table);

  const struct {
    DriveBoxes boxes;
    // Compared as a string, so the alphabetical order of the lines is checked too. Together the
    // five cases hold each of the 26 letters once.
    std::string letters;
  } cases[] = {
      {{true, false, false, false, false}, "CG"},
      {{false, true, false, false, false}, "A"},
      {{false, false, true, false, false}, "D"},
      {{false, false, false, true, false}, "F"},
      // Unknown, undefined and unused letters all sit under "Unknown".
      {{false, false, false, false, true}, "BEHIJKLMNOPQRSTUVWXYZ"},
  };
  for (const auto& c : cases) {
    const auto lines = ShowDrives(table, c.boxes);
    std::string letters;
    // Index 0 is the header. A drive line starts with a space, which puts its letter at position
    // 1.
    for (std::size_t i = 1; i < lines.size(); ++i) letters += lines[i][1];
    EXPECT_EQ(letters, c.letters);
  }
}

TEST(ShowDrives, CheckingABoxAfterTheScanShowsTheKindWordUntilTheNextScan) {
  FakeDriveSource source = OneDrive('D', kDriveCdrom);
  DriveTable table;
  const DriveBoxes before{true, false, false, false, false};
  // With the CD-ROM box clear the scan stores only the kind word, and that is all a later filter
  // can show.
  ScanInTurn(source, before, table);
  const DriveBoxes after{true, false, true, false, false};
  auto lines = ShowDrives(table, after);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], " D:  CD-ROM");
  EXPECT_EQ(source.reach_total(), 0);  // filtering never measures

  // Only a new scan with the box checked replaces the word with figures.
  ScanInTurn(source, after, table);
  lines = ShowDrives(table, after);
  EXPECT_EQ(lines[1], std::string(" D:  ") + kFigures);
}

TEST(ReportFileText, EndsEveryLineWithCrLf) {
  // The last line gets its ending too, and leading spaces are kept.
  EXPECT_EQ(ReportFileText({"a", " C:  x"}), "a\r\n C:  x\r\n");
}

}  // namespace
}  // namespace quorbel
