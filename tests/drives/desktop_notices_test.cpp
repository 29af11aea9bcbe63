// When a scheduled run tells the desktop about a drive, and the marks it
// keeps in the settings file so that the next run does not repeat itself.
#include "drives/desktop_notices.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/fake_profile.h"
#include "settings/notice_marks.h"
#include "ui/desktop_alerts.h"

namespace quorbel {
namespace {

using testing::FakeProfile;

// A fixed time, so that the marks' text can be compared digit for digit.
constexpr std::int64_t kNow = 1'800'000'000;
constexpr std::int64_t kHour = 60 * 60;

// Builds a verdict without a scan. Only the measured states get a share and bytes; for the others
// the share passed in is ignored.
DriveVerdict Verdict(DriveState state, int share, char letter = 'F') {
  DriveVerdict verdict;
  verdict.letter = letter;
  verdict.type = kDriveFixed;
  verdict.place = {"/home", "ext4"};
  verdict.state = state;
  if (state == DriveState::kWarning || state == DriveState::kCritical || state == DriveState::kOk) {
    verdict.used_share = share;
    // One per cent of 120 GB is 1.2 GB, so a share of 93 leaves 7 × 1.2 = 8.4 GB free. The share
    // must not pass 100, or the cast would turn a negative number into a huge one.
    verdict.bytes =
        SpaceBytes{120'000'000'000, 1'200'000'000ULL * static_cast<std::uint64_t>(100 - share)};
  }
  if (state == DriveState::kWarning) {
    verdict.reason = std::to_string(share) + "% used (limit 90%)";
  } else if (state == DriveState::kCritical) {
    verdict.reason = std::to_string(share) + "% used (critical limit 95%)";
  } else if (state == DriveState::kError) {
    verdict.reason = "cannot be read";
  }
  return verdict;
}

NoticeMark Mark(DriveState state, int share, std::int64_t at) {
  return {state, share, at};
}

struct DecideCase {
  const char* name;
  DriveState state;
  int share;
  // The mark the run before left, if any; the field mark below is the one to keep afterwards,
  // where nullopt means none.
  std::optional<NoticeMark> last;
  bool shown;
  std::optional<NoticeMark> mark;
};

// A quiet run at the same level keeps the old mark, share and time included, so slow growth is
// measured from the last notice and not from the last run. A fall from critical to warning takes
// the new state and share but keeps the old time, so a later return to critical is a change of
// state and is shown at once.
TEST(DesktopNoticesTest, ShownOnlyWhenTheStateChangedOrTheDriveFilledFurther) {
  using enum DriveState;
  // The two sides of the hour: 3600 seconds since the mark are enough for a further notice, 3599
  // are not.
  const std::int64_t long_ago = kNow - kHour;
  const std::int64_t lately = kNow - kHour + 1;
  const std::vector<DecideCase> cases = {
      {"ok without a mark", kOk, 50, std::nullopt, false, std::nullopt},
      {"ok again drops the mark", kOk, 50, Mark(kWarning, 91, lately), false, std::nullopt},
      {"newly at warning", kWarning, 91, std::nullopt, true, Mark(kWarning, 91, kNow)},
      {"newly at critical", kCritical, 96, std::nullopt, true, Mark(kCritical, 96, kNow)},
      {"warning to critical at once", kCritical, 96, Mark(kWarning, 95, lately), true,
       Mark(kCritical, 96, kNow)},
      {"same level and share", kWarning, 91, Mark(kWarning, 91, long_ago), false,
       Mark(kWarning, 91, long_ago)},
      {"one per cent further after an hour", kWarning, 92, Mark(kWarning, 91, long_ago), true,
       Mark(kWarning, 92, kNow)},
      {"one per cent further within the hour", kWarning, 92, Mark(kWarning, 91, lately), false,
       Mark(kWarning, 91, lately)},
      {"emptier at the same level", kWarning, 90, Mark(kWarning, 93, long_ago), false,
       Mark(kWarning, 93, long_ago)},
      {"critical further after an hour", kCritical, 98, Mark(kCritical, 96, long_ago), true,
       Mark(kCritical, 98, kNow)},
      {"critical down to warning keeps quiet", kWarning, 93, Mark(kCritical, 96, lately), false,
       Mark(kWarning, 93, lately)},
      {"an error keeps the mark", kError, 0, Mark(kWarning, 91, lately), false,
       Mark(kWarning, 91, lately)},
      {"no medium keeps the mark", kNoMedium, 0, Mark(kCritical, 97, lately), false,
       Mark(kCritical, 97, lately)},
      {"an error is no notice", kError, 0, std::nullopt, false, std::nullopt},
  };
  for (const DecideCase& c : cases) {
    SCOPED_TRACE(c.name);
    const NoticeDecision decision = DecideNotice(Verdict(c.state, c.share), c.last, kNow);
    EXPECT_EQ(decision.notice.has_value(), c.shown);
    EXPECT_EQ(decision.mark, c.mark);
  }
}

// The summary uses the mount point where there is one and falls back to the letter, while the body
// starts with the letter in both cases.
TEST(DesktopNoticesTest, NamesTheDriveItsStateAndFigures) {
  DesktopNotice notice = NoticeFor(Verdict(DriveState::kWarning, 93));
  EXPECT_EQ(notice.summary, "/home is at the warning level");
  EXPECT_EQ(notice.body, "F: 93% used (limit 90%), 8.4 GB free of 120 GB");
  DriveVerdict rootless = Verdict(DriveState::kCritical, 97, 'C');
  rootless.place = {};
  notice = NoticeFor(rootless);
  EXPECT_EQ(notice.summary, "C: is at the critical level");
  EXPECT_EQ(notice.body, "C: 97% used (critical limit 95%), 3.6 GB free of 120 GB");
}

// The round trip covers the edges, a share of 100 and a time of 0. The texts refused below have a
// state that leaves no mark, a missing or extra field, or a share outside 0 to 100.
TEST(DesktopNoticesTest, MarksReadBackAsWrittenAndNothingFromOtherText) {
  for (const NoticeMark& mark :
       {Mark(DriveState::kWarning, 91, kNow), Mark(DriveState::kCritical, 100, 0)}) {
    EXPECT_EQ(ParseNoticeMark(FormatNoticeMark(mark)), mark) << FormatNoticeMark(mark);
  }
  EXPECT_EQ(FormatNoticeMark(Mark(DriveState::kWarning, 91, kNow)), "warning 91 1800000000");
  for (const char* text : {"", "ok 91 1800000000", "warning", "warning 91", "warning x 1",
                           "warning 91 1800000000 extra", "critical 101 1", "warning -1 5"}) {
    EXPECT_EQ(ParseNoticeMark(text), std::nullopt) << text;
  }
}

// Records what it was asked to show; shows nothing when there is no desktop.
class RecordingNotifier : public DesktopNotifier {
 public:
  bool desktop = true;
  std::vector<DesktopNotice> shown;
  // Counts refused calls too, so a test can tell "not asked" from "asked in vain".
  int asked = 0;
  bool Show(const DesktopNotice& notice) override {
    ++asked;
    if (!desktop) return false;
    shown.push_back(notice);
    return true;
  }
};

// Notices are off by default; this key turns them on.
FakeProfile NotifyingProfile() {
  FakeProfile profile;
  profile.values[{"Alert", "Notify"}] = "1";
  return profile;
}

TEST(DesktopNoticesTest, TwoRunsAtTheSameLevelShowOneNotice) {
  FakeProfile profile = NotifyingProfile();
  RecordingNotifier notifier;
  const std::vector<DriveVerdict> verdicts = {Verdict(DriveState::kOk, 40, 'C'),
                                              Verdict(DriveState::kWarning, 91, 'F')};
  EXPECT_TRUE(TellDesktop(profile, verdicts, notifier, kNow));
  // The hour has passed, but F is still at 91%, and time alone is no reason to repeat a notice.
  EXPECT_TRUE(TellDesktop(profile, verdicts, notifier, kNow + 2 * kHour));
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].letter, 'F');
  // Still the first run's time, as the quiet second run left the mark alone. The extra parentheses
  // keep the macro from splitting its argument at the comma inside the braces.
  EXPECT_EQ((profile.values[{"Notified", "F"}]), "warning 91 1800000000");
  EXPECT_EQ(profile.values.count({"Notified", "C"}), 0u) << "an ok drive writes nothing";
  // Back under the level, then at it again: news once more.
  EXPECT_TRUE(TellDesktop(profile, {Verdict(DriveState::kOk, 80, 'F')}, notifier, kNow + 3));
  // A mark is dropped by writing an empty value, which reads back as no mark.
  EXPECT_EQ((profile.values[{"Notified", "F"}]), "");
  // Shown although seconds have passed since the drop: without a mark the hour does not apply.
  EXPECT_TRUE(TellDesktop(profile, verdicts, notifier, kNow + 4));
  EXPECT_EQ(notifier.shown.size(), 2u);
}

TEST(DesktopNoticesTest, NothingShownLeavesTheMarksForTheNextRun) {
  FakeProfile profile = NotifyingProfile();
  RecordingNotifier notifier;
  notifier.desktop = false;
  const std::vector<DriveVerdict> verdicts = {Verdict(DriveState::kWarning, 91, 'F'),
                                              Verdict(DriveState::kCritical, 97, 'G')};
  // True even though nothing was shown: a missing desktop is not a failure, unlike a refused
  // write.
  EXPECT_TRUE(TellDesktop(profile, verdicts, notifier, kNow));
  EXPECT_EQ(notifier.asked, 1) << "no desktop is asked again for the next drive";
  // A mark stands for a notice that was shown. Written here, it would silence the next run about
  // news nobody saw.
  EXPECT_TRUE(profile.written.empty());
  notifier.desktop = true;
  // Only a minute later, yet both drives are shown, since neither has a mark.
  EXPECT_TRUE(TellDesktop(profile, verdicts, notifier, kNow + 60));
  EXPECT_EQ(notifier.shown.size(), 2u);
}

TEST(DesktopNoticesTest, OffUnlessTheSettingsAskAndAFailedWriteIsSaid) {
  FakeProfile quiet;
  RecordingNotifier notifier;
  const std::vector<DriveVerdict> verdicts = {Verdict(DriveState::kCritical, 97, 'G')};
  // Neither an empty value, "0" nor a word such as "no" turns notices on, even for a critical
  // drive.
  for (const char* value : {"", "0", "no"}) {
    quiet.values[{"Alert", "Notify"}] = value;
    EXPECT_TRUE(TellDesktop(quiet, verdicts, notifier, kNow));
  }
  EXPECT_EQ(notifier.asked, 0);
  EXPECT_TRUE(quiet.written.empty());

  FakeProfile refusing = NotifyingProfile();
  refusing.refuse_writes = true;
  // The notice is already on the desktop when the mark cannot be stored, so the result is false
  // while the count below is 1.
  EXPECT_FALSE(TellDesktop(refusing, verdicts, notifier, kNow));
  EXPECT_EQ(notifier.shown.size(), 1u);
}

}  // namespace
}  // namespace quorbel
