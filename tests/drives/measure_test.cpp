/*
 * Checks the text and the used share that come out of measuring one drive, against a fake source
 * whose sizes, reachability and query outcomes are set per letter. Most tests load a drive into
 * the fake, call MeasureDrive through a small helper and compare the whole string, so padding and
 * column widths count too. ShownUsedShare is checked beside the text, because the number it
 * returns has to be the one the text shows. The fake's call counters tell which queries ran and
 * for which drive.
 */
#include "drives/measure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "drives/fake_drive_source.h"

namespace quorbel {
namespace {

using testing::FakeDriveSource;
using testing::MountedDrive;

// Takes an upper-case letter and passes its zero-based index, so 'C' becomes 2. The text is copied
// into the returned string while the local buffer still exists.
std::string Measure(FakeDriveSource& source, char letter) {
  LineBuffer text{};
  return MeasureDrive(source, static_cast<std::uint8_t>(letter - 'A'), text);
}

struct FiguresCase {
  const char* name;
  std::uint64_t total_bytes;
  std::uint64_t available_bytes;
  const char* expected;
};

class FiguresTest : public ::testing::TestWithParam<FiguresCase> {};

TEST_P(FiguresTest, FormatsThousandsAndShares) {
  const FiguresCase& c = GetParam();
  FakeDriveSource source;
  source['C'] = MountedDrive(kDriveFixed, c.total_bytes, c.available_bytes);
  EXPECT_EQ(Measure(source, 'C'), c.expected);
  // The fullness check compares the used share the text shows.
  const std::string expected = c.expected;
  // The first parenthesis holds the used share. stoi skips the padding and stops at the percent
  // sign, so "( 37%)" gives 37.
  const int shown = std::stoi(expected.substr(expected.find('(') + 1));
  EXPECT_EQ(ShownUsedShare(AskDriveFacts(source, 2)), shown);
}

// Shares come from the truncated thousands, not the bytes: in RoundsDown 1000 of 1999 bytes is
// about half, yet 1k of 1k shows as 100% free. In SeventeenDigits integer division would end in
// 551k, so the expected 552k admits rounding at that size.
INSTANTIATE_TEST_SUITE_P(
    Measure, FiguresTest,
    ::testing::Values(
        FiguresCase{"Typical", 1234567000, 777778000,
                    "  1234567k    456789k( 37%)    777778k( 63%)"},
        FiguresCase{"AllFree", 5000000, 5000000, "     5000k         0k(  0%)      5000k(100%)"},
        FiguresCase{"BelowAThousandIsZero", 999, 999,
                    "        0k         0k(100%)         0k(  0%)"},
        FiguresCase{"RoundsDown", 1999, 1000, "        1k         0k(  0%)         1k(100%)"},
        FiguresCase{"ExactThousand", 1000, 0, "        1k         1k(100%)         0k(  0%)"},
        // 99.99 per cent free: truncated to 99, used is its complement.
        FiguresCase{"AlmostAllFree", 10000000, 9999000,
                    "    10000k         1k(  1%)      9999k( 99%)"},
        // Wider than nine digits: the column widens, nothing is cut.
        FiguresCase{"SeventeenDigits", UINT64_MAX, UINT64_MAX / 2,
                    "18446744073709552k 9223372036854776k( 50%) 9223372036854776k( 50%)"},
        // Zero capacity counts as full rather than dividing by zero.
        FiguresCase{"ZeroTotal", 0, 0, "        0k         0k(100%)         0k(  0%)"},
        // A free count beyond the total (a confused filesystem) stays in range.
        FiguresCase{"FreeBeyondTotal", 1000, 5000, "        1k        -4k(  0%)         5k(100%)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShownUsedShare, NothingWhereTheTextIsAMessageAndTheShownShareOtherwise) {
  DriveFacts unreachable;
  DriveFacts failed;
  failed.reachable = true;
  // Copies of failed keep reachable set, so these cases differ from it only in the fields assigned
  // below.
  DriveFacts no_library = failed;
  no_library.extended = ExtendedQuery::kLibraryMissing;
  DriveFacts legacy = failed;
  legacy.extended = ExtendedQuery::kEntryMissing;
  legacy.legacy_size = 2000000;
  legacy.legacy_free = 300000;
  LineBuffer text{};
  for (const DriveFacts& facts : {unreachable, failed, no_library}) {
    EXPECT_EQ(ShownUsedShare(facts), std::nullopt) << FiguresText(facts, text);
  }
  EXPECT_STREQ(FiguresText(legacy, text), "     2000k      1700k( 85%)       300k( 15%)");
  EXPECT_EQ(ShownUsedShare(legacy), 85);
}

TEST(MeasureDrive, TextFitsTheLineForTheLargestFigures) {
  FakeDriveSource source;
  source['Z'] = MountedDrive(kDriveFixed, UINT64_MAX, UINT64_MAX);
  LineBuffer text{};
  const char* result = MeasureDrive(source, 25, text);
  // strlen leaves out the terminating zero, so a text at this limit takes 75 bytes.
  EXPECT_LE(std::strlen(result), 74u);
}

TEST(MeasureDrive, UnreachableRootIsReadErrorWithoutQuery) {
  FakeDriveSource source;
  source['E'].type = kDriveRemovable;
  source['E'].reachable = false;
  EXPECT_EQ(Measure(source, 'E'), "Disk Read Error");
  // A failed root check has to end the measurement before the size query.
  EXPECT_EQ(source.extended_total(), 0);
}

TEST(MeasureDrive, FailuresOfTheSystemLibraryAndTheQuery) {
  FakeDriveSource source;
  source['C'] = MountedDrive(kDriveFixed, 1000000, 1000);
  source['C'].extended = ExtendedQuery::kLibraryMissing;
  EXPECT_EQ(Measure(source, 'C'), "KERNEL32.DLL Loading Error");
  // The sizes stay valid throughout, so only the query outcome can change the text.
  source['C'].extended = ExtendedQuery::kFailed;
  EXPECT_EQ(Measure(source, 'C'), "Disk Read Error");
}

TEST(MeasureDrive, LegacyQueryWhenTheExtendedOneIsMissing) {
  FakeDriveSource source;
  // The extended sizes are zero, so the figures expected below can only come from the legacy
  // fields.
  source['D'] = MountedDrive(kDriveFixed, 0, 0);
  source['D'].extended = ExtendedQuery::kEntryMissing;
  source['D'].legacy_size = 2000000999;  // truncates: 2000000k
  source['D'].legacy_free = 500000500;
  EXPECT_EQ(Measure(source, 'D'), "  2000000k   1500000k( 75%)    500000k( 25%)");

  // A failed legacy query (-1) truncates to 0k for every figure.
  source['D'].legacy_size = -1;
  source['D'].legacy_free = -1;
  EXPECT_EQ(Measure(source, 'D'), "        0k         0k(100%)         0k(  0%)");
}

TEST(MeasureDrive, AsksAboutTheDriveItWasGiven) {
  FakeDriveSource source;
  source['Q'] = MountedDrive(kDriveFixed, 3000, 1000);
  Measure(source, 'Q');
  EXPECT_EQ(source.reach_calls[16], 1);
  EXPECT_EQ(source.extended_calls[16], 1);
  // 'Q' is index 16. A total of one shows that no other letter was touched.
  EXPECT_EQ(source.reach_total(), 1);
}

}  // namespace
}  // namespace quorbel
