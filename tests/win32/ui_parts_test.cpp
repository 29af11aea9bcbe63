// The window's pieces that need no window: font units and names, layout,
// the pop-up menu and the font dialog's place.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "quorbel_version.h"
#include "ui/win32/font_dialog.h"
#include "ui/win32/font_units.h"
#include "ui/win32/form_layout.h"
#include "ui/win32/popup_menu.h"
#include "ui/win32/report_font.h"

namespace quorbel {
namespace {

// One conversion with its expected result. Heights follow LOGFONT: negative is the height of the
// characters, positive that of the whole cell.
struct PointsCase {
  int points, ppi, height;
};

class PointsToHeightTest : public ::testing::TestWithParam<PointsCase> {};

// A point is 1/72 inch, so the height is points * ppi / 72 with the sign turned. 3 points at 60
// ppi are 2.5 pixels and give -3; -3 points give 3, the same distance from zero.
TEST_P(PointsToHeightTest, RoundsHalvesAwayFromZero) {
  const PointsCase c = GetParam();
  EXPECT_EQ(PointsToHeight(c.points, c.ppi), c.height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PointsToHeightTest,
                         ::testing::Values(PointsCase{10, 96, -13},  // 13.33
                                           PointsCase{9, 96, -12},   // exact
                                           PointsCase{11, 96, -15},  // 14.67
                                           PointsCase{3, 60, -3},    // 2.5 rounds up
                                           PointsCase{-3, 60, 3},    // -2.5 rounds down
                                           PointsCase{10, 72, -10}, PointsCase{0, 96, 0}));

// The way back: points = -height * 72 / ppi, rounded to whole points.
struct HeightCase {
  int height, ppi, points;
};

class HeightToPointsTest : public ::testing::TestWithParam<HeightCase> {};

// -14 at 96 ppi is 10.5 points and gives 11; 3 at 144 is -1.5 and gives -2. Rounding that always
// went up would pass the first and fail the second.
TEST_P(HeightToPointsTest, RoundsHalvesAwayFromZero) {
  const HeightCase c = GetParam();
  EXPECT_EQ(HeightToPoints(c.height, c.ppi), c.points);
}

INSTANTIATE_TEST_SUITE_P(Heights, HeightToPointsTest,
                         ::testing::Values(HeightCase{-13, 96, 10},  // 9.75
                                           HeightCase{-14, 96, 11},  // 10.5: the half goes up
                                           HeightCase{-15, 96, 11},  // 11.25
                                           HeightCase{-2, 144, 1},   // 1.0
                                           HeightCase{-3, 144, 2},   // 1.5
                                           HeightCase{3, 144, -2},   // a cell height stays signed
                                           HeightCase{-10, 72, 10}));

// From 72 ppi on a point is at least a pixel, so rounding to whole pixels shifts the size by too
// little to reach another point. Below that it can: 3 points at 60 ppi become -3, which reads back
// as 3.6, so 4.
TEST(FontUnitsTest, SizeFromTheFileSurvivesARoundTripAt72PpiOrMore) {
  for (int ppi : {72, 96, 120, 144}) {
    for (int points = 1; points <= 72; ++points) {
      EXPECT_EQ(HeightToPoints(PointsToHeight(points, ppi), ppi), points) << ppi << " " << points;
    }
  }
}

// Reads up to the first zero byte, so the name must be terminated within its 32 bytes.
std::string FaceOf(const LOGFONTA& font) {
  return std::string(font.lfFaceName);
}

TEST(FaceNameTest, LongNameIsCutTo31BytesWithTheTerminatorKept) {
  LOGFONTA font{};
  // Fills all 32 bytes, the last included, so a terminator that SetFaceName failed to write would
  // not be there by luck.
  std::memset(font.lfFaceName, 'z', sizeof font.lfFaceName);
  SetFaceName(font, std::string(40, 'a'));
  EXPECT_EQ(FaceOf(font), std::string(31, 'a'));
  EXPECT_EQ(font.lfFaceName[31], '\0');
  SetFaceName(font, "Courier New");
  EXPECT_EQ(FaceOf(font), "Courier New");
  EXPECT_EQ(font.lfFaceName[11], '\0') << "nothing of the longer name is left behind";
  // Byte 11 is the new name's own terminator. Byte 30 held the last "a" of the long name, so a
  // zero here shows the tail was cleared too.
  EXPECT_EQ(font.lfFaceName[30], '\0');
}

TEST(FaceNameTest, DoubleByteCharacterIsNeverSplit) {
  constexpr UINT kShiftJis = 932;
  if (!IsValidCodePage(kShiftJis)) GTEST_SKIP() << "no Shift-JIS tables here";
  // Sixteen two-byte characters (ｱ is one byte, ア two): the 16th would
  // need bytes 31 and 32, so only 15 fit.
  std::string name;
  // The second byte, 0x41, is also "A" in ASCII, so a byte alone does not tell where a character
  // ends; the name has to be walked from its start with the code page.
  for (int i = 0; i < 16; ++i) name += "\x83\x41";  // ア
  LOGFONTA font{};
  SetFaceName(font, name, kShiftJis);
  EXPECT_EQ(FaceOf(font), name.substr(0, 30));
  // One single-byte character first moves the cut by one.
  SetFaceName(font, "\xB1" + name, kShiftJis);  // ｱ then the others
  // 1 + 15 * 2 = 31 bytes, which fills the field exactly.
  EXPECT_EQ(FaceOf(font), "\xB1" + name.substr(0, 30));
}

TEST(ReportFontTest, SettingsApplySizeAndNameAndKeepTheRest) {
  LOGFONTA base = InitialReportLogFont();
  // Weight and character set are given values of their own here, so that resetting them to the
  // initial font's would show below.
  base.lfWeight = FW_BOLD;
  base.lfCharSet = SHIFTJIS_CHARSET;
  const LOGFONTA font = WithSettingsFont(base, {"Terminal", 10}, 96);
  EXPECT_EQ(font.lfHeight, -13);
  EXPECT_EQ(FaceOf(font), "Terminal");
  EXPECT_EQ(font.lfWeight, FW_BOLD) << "style chosen in the dialog lasts until the program ends";
  EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET);
  // -13 at 96 ppi is 9.75 points, which rounds back to the 10 that went in.
  EXPECT_EQ(SettingsFontOf(font, 96), (ReportFont{"Terminal", 10}));
}

TEST(ReportFontTest, InitialFontAsksForFixedPitch) {
  const LOGFONTA font = InitialReportLogFont();
  // The low two bits hold the pitch and the higher ones the family, which the mask leaves out.
  EXPECT_EQ(font.lfPitchAndFamily & 3, FIXED_PITCH);
}

TEST(ReportFontTest, HeightChosenInTheDialogComesBackOnePixelOff) {
  LOGFONTA font = InitialReportLogFont();
  font.lfHeight = -14;
  // Only whole points are stored: -14 is 10.5 points, kept as 11, and 11 points are 14.67 pixels,
  // so -15 comes back.
  const ReportFont stored = SettingsFontOf(font, 96);
  EXPECT_EQ(stored.size, 11);
  EXPECT_EQ(WithSettingsFont(font, stored, 96).lfHeight, -15);
}

// The bar takes 41 of the 216 pixels, which leaves 175 for the report. Panel and group are
// measured from the bar's own corner, hence their bottom of 41: the panel is the right-hand 70
// pixels, and the group ends 3 short of it.
TEST(FormLayoutTest, BarKeepsItsHeightAtTheBottomAndTheReportTakesTheRest) {
  const FormLayout layout = LayOutForm(442, 216);
  EXPECT_EQ(layout.report.right, 442);
  EXPECT_EQ(layout.report.bottom, 175);
  EXPECT_EQ(layout.bar.top, 175);
  EXPECT_EQ(layout.bar.bottom, 216);
  EXPECT_EQ(layout.bar.right, 442);
  EXPECT_EQ(layout.panel.left, 372);
  EXPECT_EQ(layout.panel.right, 442);
  EXPECT_EQ(layout.panel.bottom, 41);
  EXPECT_EQ(layout.group.right, 369);
  EXPECT_EQ(layout.group.bottom, 41);
}

TEST(FormLayoutTest, LowWindowLeavesTheReportNoHeight) {
  const FormLayout layout = LayOutForm(442, 20);
  EXPECT_EQ(layout.report.bottom, 0);
  // 20 - 41 = -21: the bar keeps its full height and runs out over the top edge, while the
  // report's bottom stops at 0 instead of following it.
  EXPECT_EQ(layout.bar.top, -21);
  EXPECT_EQ(layout.bar.bottom - layout.bar.top, kBarHeight);
}

TEST(FormLayoutTest, BoxesSitInOneRowLeftToRightInsideTheFrame) {
  // Starts at 1 because each box is compared with the one before it.
  for (int slot = 1; slot < kBoxCount; ++slot) {
    EXPECT_GT(kBoxPlacements[slot].rect.left, kBoxPlacements[slot - 1].rect.left);
    EXPECT_EQ(kBoxPlacements[slot].rect.top, 16);
  }
  EXPECT_LE(kBoxPlacements[kBoxUnknown].rect.right, kGroupBoxWidth);
}

// Takes at most 63 characters. The buffer starts zeroed, so an item without text gives an empty
// string.
std::wstring ItemText(HMENU menu, UINT position) {
  wchar_t text[64] = {};
  GetMenuStringW(menu, position, text, 64, MF_BYPOSITION);
  return text;
}

TEST(PopupMenuTest, HoldsFontSeparatorVersionAndTwoCredits) {
  const MenuOwner menu = BuildPopupMenu();
  ASSERT_TRUE(menu);
  // Must hold before the rest runs, as the checks below read positions 0 to 4.
  ASSERT_EQ(GetMenuItemCount(menu.get()), 5);
  EXPECT_EQ(ItemText(menu.get(), 0), L"Font");
  EXPECT_EQ(GetMenuItemID(menu.get(), 0), kMenuFont);
  // The state can carry other flags as well, so only the separator bit is compared.
  EXPECT_EQ(GetMenuState(menu.get(), 1, MF_BYPOSITION) & MF_SEPARATOR, UINT{MF_SEPARATOR});
  // The release the build was made from, as its generated header names it.
  EXPECT_EQ(ItemText(menu.get(), 2), L"Quorbel Ver." QUORBEL_VERSION_TEXT);
  // The same credit lines as the Qt window's, and README's.
  EXPECT_EQ(ItemText(menu.get(), 3), L"Drive space at a glance");
  EXPECT_EQ(ItemText(menu.get(), 4), L"By the Quorbel developers");
  for (UINT position : {2u, 3u, 4u}) {
    // A pick of one of these lines must not be taken for the Font command.
    EXPECT_NE(GetMenuItemID(menu.get(), static_cast<int>(position)), kMenuFont);
    EXPECT_FALSE(ItemText(menu.get(), position).empty());
  }
}

TEST(PopupMenuTest, OpensAtThePointerOrForTheMenuKeyAtTheControlsCorner) {
  // A pop-up window without a parent is placed in screen coordinates, so its corner is at exactly
  // (120, 80). It is never shown.
  HWND control = CreateWindowExW(0, L"BUTTON", L"x", WS_POPUP, 120, 80, 50, 20, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(control, nullptr);
  // Windows sends -1 in place of a position when the menu is asked for from the keyboard.
  const POINT key = PopupMenuPosition(control, static_cast<LPARAM>(-1));
  EXPECT_EQ(key.x, 120);
  EXPECT_EQ(key.y, 80);
  const POINT mouse = PopupMenuPosition(control, MAKELPARAM(300, 200));
  EXPECT_EQ(mouse.x, 300);
  EXPECT_EQ(mouse.y, 200);
  // A second screen left of the first has negative coordinates.
  const POINT left = PopupMenuPosition(control, MAKELPARAM(-40, 10));
  // Each coordinate travels as 16 bits and has to be widened with its sign; read as unsigned, -40
  // would become 65496.
  EXPECT_EQ(left.x, -40);
  DestroyWindow(control);
}

TEST(FontDialogTest, CentredHorizontallyWithATopAtAThirdOfTheSpaceLeft) {
  // (1024 - 400) / 2 = 312 and (768 - 300) / 3 = 156.
  const POINT at = FontDialogPosition({400, 300}, {1024, 768});
  EXPECT_EQ(at.x, 312);
  EXPECT_EQ(at.y, 156);
}

}  // namespace
}  // namespace quorbel
