// The settings file through a real window: what a close writes, what the
// next start makes of it, and a close the file refuses.
#include <QCheckBox>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

#include "messages/errors.h"
#include "settings/fake_profile.h"
#include "settings/settings.h"
#include "ui/qt/outer_bounds.h"
#include "window_fixture.h"

namespace quorbel::testing {
namespace {

constexpr const char* kElevenKeys[] = {
    "Size",        "Name", "ScanFixed", "ScanRemovable", "ScanCDROM", "ScanRemote",
    "ScanUnknown", "Left", "Top",       "Width",         "Height",
};

int CountKey(const std::string& file, const char* key) {
  const QRegularExpression line(QStringLiteral("^%1=").arg(QString::fromLatin1(key)),
                                QRegularExpression::MultilineOption);
  return static_cast<int>(QString::fromStdString(file).count(line));
}

Settings ReadBack(const TempProgramDir& dir) {
  return ReadSettings(*OpenProfile(dir.files().settings_path));
}

using SettingsRoundTripTest = QtWindowTest;

TEST_F(SettingsRoundTripTest, CloseWritesElevenKeysAndTheNextStartRestoresThem) {
  Open();
  QTest::mouseClick(controls().boxes[kBoxHardDisk], Qt::LeftButton);
  QTest::mouseClick(controls().boxes[kBoxRemovable], Qt::LeftButton);
  QTest::mouseClick(controls().boxes[kBoxUnknown], Qt::LeftButton);
  window->SetReportFont({"Courier", 13});
  window->resize(520, 310);
  window->move(40, 30);
  const WindowBounds outer = qt::OuterBounds(*window);

  ASSERT_TRUE(window->close());

  const std::string file = dir.Read(kSettingsFileName);
  for (const char* key : kElevenKeys) EXPECT_EQ(CountKey(file, key), 1) << key;
  const Settings written = ReadBack(dir);
  EXPECT_EQ(written.boxes, (DriveBoxes{false, true, false, false, true}));
  EXPECT_EQ(written.font, (ReportFont{"Courier", 13}));
  EXPECT_EQ(written.bounds, outer);
  EXPECT_EQ(written.bounds.width, 520 + window->frameGeometry().width() - window->width());

  Open();
  EXPECT_EQ(window->GetBoxes(), written.boxes);
  EXPECT_EQ(window->GetReportFont(), written.font);
  EXPECT_EQ(qt::OuterBounds(*window), written.bounds);
  EXPECT_TRUE(ReportLists(*controls().Memo1, 'E'));
  EXPECT_FALSE(ReportLists(*controls().Memo1, 'C'));
}

TEST_F(SettingsRoundTripTest, StoredBoundsAreTheOuterRectangleAndComeBackUnchanged) {
  struct Case {
    const char* stored;
    WindowBounds expected;
  };
  const Case cases[] = {
      {"Left=0\nTop=0\nWidth=450\nHeight=250\n", {0, 0, 450, 250}},
      {"Left=120\nTop=80\nWidth=600\nHeight=400\n", {120, 80, 600, 400}},
      {"Left=10\nTop=20\nWidth=300\nHeight=90\n", {10, 20, 450, 90}},  // raised to 450
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    dir.Write(kSettingsFileName, std::string("[Window]\n") + c.stored);
    Open();
    EXPECT_EQ(window->frameGeometry(),
              QRect(c.expected.left, c.expected.top, c.expected.width, c.expected.height));
    ASSERT_TRUE(window->close());
    EXPECT_EQ(ReadBack(dir).bounds, c.expected);
  }
}

// A stored height too low for the bar and one line of the report, the
// window's frame included, opens at the least height that shows them, and
// that height is what the close writes and the next start opens again.
TEST_F(SettingsRoundTripTest, HeightsTooLowForTheBarOpenAtTheLeastAndComeBackSo) {
  int least = 0;
  for (const int stored : {0, 25, -5, 26, 35}) {
    SCOPED_TRACE(stored);
    dir.Write(kSettingsFileName,
              "[Window]\nLeft=10\nTop=20\nWidth=450\nHeight=" + std::to_string(stored) + "\n");
    Open();
    const QMargins frame = qt::FrameMargins(*window);
    const int outer = window->frameGeometry().height();
    EXPECT_EQ(outer, window->minimumHeight() + frame.top() + frame.bottom());
    EXPECT_GT(window->height(), 41);
    EXPECT_EQ(controls().Panel2->geometry().bottom(), window->height() - 1);
    if (least == 0) least = outer;
    EXPECT_EQ(outer, least);
    ASSERT_TRUE(window->close());
    EXPECT_EQ(ReadBack(dir).bounds, (WindowBounds{10, 20, 450, least}));
  }
  for (int session = 0; session < 2; ++session) {
    Open();
    EXPECT_EQ(window->frameGeometry().height(), least);
    ASSERT_TRUE(window->close());
    EXPECT_EQ(ReadBack(dir).bounds, (WindowBounds{10, 20, 450, least}));
  }
}

// Bounds from a screen that is gone open on this one, where the title bar
// can be grabbed; the file is only written, with the bounds as they are
// then, when the window closes.
TEST_F(SettingsRoundTripTest, BoundsFromAScreenThatIsGoneOpenOnThisOne) {
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_GE(work.width(), 450);
  ASSERT_GE(work.height(), 250);
  struct Case {
    const char* name;
    QPoint stored;
    QPoint expected;
  };
  const int right = work.x() + work.width() - 450;
  const int bottom = work.y() + work.height() - 250;
  const Case cases[] = {
      {"below and right", {3000, 2000}, {right, bottom}},
      {"above and left", {-2500, -1800}, {work.x(), work.y()}},
      {"title above the screen", {100, -200}, {100, work.y()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stored = "[Window]\nLeft=" + std::to_string(c.stored.x()) +
                               "\nTop=" + std::to_string(c.stored.y()) +
                               "\nWidth=450\nHeight=250\n";
    dir.Write(kSettingsFileName, stored);
    Open();
    EXPECT_EQ(window->frameGeometry(), QRect(c.expected, QSize(450, 250)));
    EXPECT_EQ(dir.Read(kSettingsFileName), stored) << "the file changed before the close";
    ASSERT_TRUE(window->close());
    EXPECT_EQ(ReadBack(dir).bounds, (WindowBounds{c.expected.x(), c.expected.y(), 450, 250}));
  }
}

TEST_F(SettingsRoundTripTest, MaximizedWritesTheMaximizedRectangleMinimizedTheNormalOne) {
  Open();
  window->showMaximized();
  ASSERT_TRUE(WaitUntil([this] { return window->isMaximized(); }));
  const QRect maximized = window->frameGeometry();
  ASSERT_TRUE(window->close());
  EXPECT_EQ(ReadBack(dir).bounds,
            (WindowBounds{maximized.x(), maximized.y(), maximized.width(), maximized.height()}));

  dir.Write(kSettingsFileName, "[Window]\nLeft=50\nTop=60\nWidth=500\nHeight=300\n");
  Open();
  window->showMinimized();
  ASSERT_TRUE(WaitUntil([this] { return window->isMinimized(); }));
  ASSERT_TRUE(window->close());
  EXPECT_EQ(ReadBack(dir).bounds, (WindowBounds{50, 60, 500, 300}));
}

// A profile that reads as empty and refuses every write.
ProfileOpener RefusingProfiles() {
  return [](const std::string& path) {
    auto profile = std::make_unique<FakeProfile>();
    profile->path = path;
    profile->refuse_writes = true;
    return std::unique_ptr<Profile>(std::move(profile));
  };
}

TEST_F(SettingsRoundTripTest, RefusedWriteKeepsTheWindowOpenOnceWithOneBox) {
  Open(0, WithProfiles(RefusingProfiles()));
  ErrorBoxes boxes;

  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_EQ(boxes.texts().front(),
            QString::fromStdString(ErrorBoxText(CannotWriteMessage(dir.files().settings_path))));

  // Closing again means going without the settings.
  EXPECT_TRUE(window->close());
  EXPECT_EQ(boxes.texts().size(), 1u);
}

// Sizes no screen has, and a report font whose one line is taller than the
// screen: the window, its bar included, opens on the screen's work area, and
// what the close writes fits it too, so the next start does not repeat it.
TEST_F(SettingsRoundTripTest, SizesLargerThanTheScreenOpenAndComeBackFittedToIt) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  for (const char* stored : {
           "[Window]\nLeft=0\nTop=0\nWidth=100000\nHeight=100000\n",
           "[Window]\nLeft=-975\nTop=-1212\nWidth=20000\nHeight=20000\n",
           "[Window]\nLeft=10\nTop=20\nWidth=450\nHeight=250\n[Font]\nSize=5000\n",
       }) {
    SCOPED_TRACE(stored);
    dir.Write(kSettingsFileName, stored);
    Open();
    EXPECT_TRUE(area.contains(window->frameGeometry()))
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();
    const QMargins frame = qt::FrameMargins(*window);
    EXPECT_LE(window->minimumHeight() + frame.top() + frame.bottom(), area.height());
    const QRect bar(controls().Panel2->mapToGlobal(QPoint(0, 0)), controls().Panel2->size());
    EXPECT_TRUE(area.contains(bar)) << bar.y() << "+" << bar.height();
    ASSERT_TRUE(window->close());
    const WindowBounds saved = ReadBack(dir).bounds;
    EXPECT_TRUE(area.contains(QRect(saved.left, saved.top, saved.width, saved.height)))
        << saved.left << "," << saved.top << " " << saved.width << "x" << saved.height;
    window.reset();
  }
}

}  // namespace
}  // namespace quorbel::testing
