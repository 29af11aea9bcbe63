/*
 * Checks that settings survive the trip through a profile and that error texts are finished
 * properly for display. The settings tests hand a fake profile to ReadSettings or WriteSettings,
 * then compare the resulting struct or the fake's record of the keys it was asked for or given.
 * Both directions pin the order of the keys as well as their values. The message tests need no
 * profile: they pass texts through WithReason and ErrorBoxText and compare whole strings.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include "messages/errors.h"
#include "settings/fake_profile.h"

namespace quorbel {
namespace {

using testing::FakeProfile;

TEST(ReadSettings, EmptyProfileGivesTheDefaults) {
  FakeProfile profile;
  const Settings settings = ReadSettings(profile);
  EXPECT_EQ(settings.bounds, (WindowBounds{0, 0, 450, 250}));
  // The boxes run fixed, removable, CD-ROM, remote, unknown, so only fixed drives are checked by
  // default.
  EXPECT_EQ(settings.boxes, (DriveBoxes{true, false, false, false, false}));
  EXPECT_EQ(settings.font, (ReportFont{"Terminal", 10}));
}

TEST(ReadSettings, ReadsInTheWindowsOrder) {
  FakeProfile profile;
  ReadSettings(profile);
  // The comparison is by position, so swapping two reads fails even when the settings come out the
  // same. Height is read before Top, and Size before Name, unlike the field order of the structs.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Window", "Width"},    {"Window", "Height"},    {"Window", "Top"},
      {"Window", "Left"},     {"SetUp", "ScanFixed"},  {"SetUp", "ScanRemovable"},
      {"SetUp", "ScanCDROM"}, {"SetUp", "ScanRemote"}, {"SetUp", "ScanUnknown"},
      {"Font", "Size"},       {"Font", "Name"},
  };
  EXPECT_EQ(profile.reads, expected);
}

TEST(ReadSettings, StoredValuesInTheirForms) {
  FakeProfile profile;
  // ScanRemovable is left out on purpose of the map, so its default is tested beside the stored
  // forms. 1e400 is too large for a double, so Height falls back to 250, while 12.9 and 9.75 lose
  // their fractions.
  profile.values = {
      {{"Window", "Left"}, "-4"},       {{"Window", "Top"}, "12.9"},
      {{"Window", "Width"}, "300"},     {{"Window", "Height"}, "1e400"},
      {{"SetUp", "ScanFixed"}, "0"},    {{"SetUp", "ScanCDROM"}, "0x1"},
      {{"SetUp", "ScanRemote"}, "yes"}, {{"SetUp", "ScanUnknown"}, "-2"},
      {{"Font", "Size"}, "9.75"},       {{"Font", "Name"}, ""},
  };
  const Settings settings = ReadSettings(profile);
  // The width stays as stored here: raising it is the window's business.
  EXPECT_EQ(settings.bounds, (WindowBounds{-4, 12, 300, 250}));
  // "yes" is no integer, so the remote box keeps its default of false; -2 is not zero, so the
  // unknown box is checked.
  EXPECT_EQ(settings.boxes, (DriveBoxes{false, false, true, false, true}));
  // A present but empty name is a name, not a missing key.
  EXPECT_EQ(settings.font, (ReportFont{"", 9}));
}

TEST(WriteSettings, WritesAllElevenKeysInOrder) {
  FakeProfile profile;
  const Settings settings{{10, 20, 640, 480}, {true, false, true, false, true}, {"Mono", 12}};
  WriteSettings(profile, settings);
  std::vector<std::string> written;
  for (const ProfileEntry& e : profile.written)
    written.push_back(e.section + ":" + e.key + "=" + e.value);
  const std::vector<std::string> expected = {
      "Font:Size=12",      "Font:Name=Mono",     "SetUp:ScanFixed=1",   "SetUp:ScanRemovable=0",
      "SetUp:ScanCDROM=1", "SetUp:ScanRemote=0", "SetUp:ScanUnknown=1", "Window:Left=10",
      "Window:Top=20",     "Window:Width=640",   "Window:Height=480",
  };
  EXPECT_EQ(written, expected);
  // Reading back from the same fake shows that each written form is one the reader accepts.
  EXPECT_EQ(ReadSettings(profile), settings);
}

TEST(WriteSettings, RefusedWriteNamesTheFile) {
  FakeProfile profile;
  profile.refuse_writes = true;
  try {
    WriteSettings(profile, Settings{});
    FAIL() << "no error";
  } catch (const QuorbelError& error) {
    // The exception's text has no closing period; ErrorBoxText adds that for the box.
    EXPECT_EQ(std::string(error.what()), "/nowhere/QUORBEL.INI に書き込めません");
  }
}

TEST(ErrorBoxText, AddsAPeriodOnlyAfterCharactersThatSortAfterIt) {
  EXPECT_EQ(ErrorBoxText(""), "");
  EXPECT_EQ(ErrorBoxText("disk full"), "disk full.");
  EXPECT_EQ(ErrorBoxText("done."), "done.");
  EXPECT_EQ(ErrorBoxText("what?"), "what?.");
  EXPECT_EQ(ErrorBoxText("(x)"), "(x)");  // ')' sorts before '.'
  EXPECT_EQ(ErrorBoxText("a-"), "a-");
  // The text ends in a multibyte character, whose last UTF-8 byte is above '.' only when compared
  // as unsigned.
  EXPECT_EQ(ErrorBoxText(StreamWriteMessage()), "ｽﾄﾘｰﾑへの書き込みｴﾗｰ.");
  EXPECT_EQ(ErrorBoxText(CannotCreateMessage("/x/QUORBEL.LOG")),
            "ﾌｧｲﾙ /x/QUORBEL.LOG を作成できません.");
}

TEST(ErrorBoxText, TheReasonFollowsTheProgramsOwnTextWhole) {
  // The period goes before the bracketed reason, and the closing ')' sorts before '.', so no
  // second one follows.
  const struct {
    std::string message;
    const char* reason;
    std::string shown;  // in the box or after "quorbel: "
  } cases[] = {
      {CannotCreateMessage("/srv/small/QUORBEL.LOG"), "No space left on device",
       "ﾌｧｲﾙ /srv/small/QUORBEL.LOG を作成できません. (/srv/small/QUORBEL.LOG: No space left on "
       "device)"},
      {StreamWriteMessage(), "No space left on device",
       "ｽﾄﾘｰﾑへの書き込みｴﾗｰ. (/srv/small/QUORBEL.LOG: No space left on device)"},
      {CannotWriteMessage("/srv/small/QUORBEL.INI"), "Permission denied",
       "/srv/small/QUORBEL.INI に書き込めません. (/srv/small/QUORBEL.LOG: Permission denied)"},
      // No reason from the system: the text as it always was.
      {StreamWriteMessage(), "", "ｽﾄﾘｰﾑへの書き込みｴﾗｰ."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorBoxText(WithReason(c.message, "/srv/small/QUORBEL.LOG", c.reason)), c.shown);
  }
  EXPECT_EQ(ErrorBoxText(NotMeasuredMessage('E', "pipe2: Too many open files")),
            "E: cannot be measured (pipe2: Too many open files)");
}

}  // namespace
}  // namespace quorbel
