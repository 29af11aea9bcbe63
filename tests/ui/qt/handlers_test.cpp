// What the user's actions do: a box click re-filters the last scan without
// touching a drive, REFRESH scans once under the busy cursor, and the
// creation sequence runs before the window is first seen.
#include <fcntl.h>
#include <unistd.h>

#include <QCheckBox>
#include <QCursor>
#include <QPushButton>

#include "messages/errors.h"
#include "window_fixture.h"

namespace quorbel::testing {
namespace {

// Notes what the application looked like each time a scan began.
class WatchedSource : public FakeDriveSource {
 public:
  const QWidget* window = nullptr;
  std::vector<bool> busy_at_scan;
  std::vector<bool> window_seen_at_scan;
  bool fail_next_scan = false;

  void BeginScan() override {
    FakeDriveSource::BeginScan();
    const QCursor* cursor = QApplication::overrideCursor();
    busy_at_scan.push_back(cursor != nullptr && cursor->shape() == Qt::WaitCursor);
    window_seen_at_scan.push_back(window != nullptr && window->isVisible());
  }
  DriveTypeCode DriveType(std::uint8_t index) override {
    if (fail_next_scan && index == 3) {
      fail_next_scan = false;
      throw QuorbelError("drive table unreadable");
    }
    return FakeDriveSource::DriveType(index);
  }
};

class HandlersTest : public QtWindowTest {
 protected:
  HandlersTest() { FillSampleMachine(watched); }

  qt::MainWindow& OpenWatched() {
    window = std::make_unique<qt::MainWindow>(watched_workers, dir.files(), 0, SystemFileAccess());
    watched.window = window.get();
    window->Start();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return *window;
  }
  int MeasureCalls() const { return watched.reach_total() + watched.extended_total(); }

  WatchedSource watched;
  InlineLetterWorkers watched_workers{watched};
};

struct BoxEffect {
  const char* box;
  char letter;  // the drive whose line the box shows or hides
};

constexpr BoxEffect kBoxEffects[] = {
    {"CBVHD", 'C'}, {"CBVRV", 'E'}, {"CBVCD", 'D'}, {"CBVRT", 'F'}, {"CBVUN", 'Q'},
};

TEST_F(HandlersTest, ClickingABoxShowsOrHidesItsDrivesWithoutMeasuringAnything) {
  OpenWatched();
  for (const BoxEffect& effect : kBoxEffects) {
    SCOPED_TRACE(effect.box);
    auto* box = window->findChild<QCheckBox*>(QString::fromLatin1(effect.box));
    const bool listed = ReportLists(*controls().Memo1, effect.letter);
    ASSERT_EQ(listed, box->isChecked());
    const int scans = watched.scans;
    const int measured = MeasureCalls();

    QTest::mouseClick(box, Qt::LeftButton);

    EXPECT_EQ(ReportLists(*controls().Memo1, effect.letter), !listed);
    EXPECT_EQ(watched.scans, scans);
    EXPECT_EQ(MeasureCalls(), measured);
  }
}

TEST_F(HandlersTest, RefreshScansOnceUnderTheBusyCursorAndMeasuresWhatTheBoxesNowAsk) {
  OpenWatched();
  QTest::mouseClick(controls().boxes[kBoxCdrom], Qt::LeftButton);
  // Scanned while its box was clear: the kind word, no figures.
  EXPECT_TRUE(ReportText().contains(QStringLiteral(" D:  CD-ROM")));
  const int scans = watched.scans;

  QTest::mouseClick(controls().Button1, Qt::LeftButton);

  EXPECT_EQ(watched.scans, scans + 1);
  EXPECT_EQ(watched.reach_calls[3], 1);  // D: asked once, in that one scan
  EXPECT_TRUE(ReportText().contains(QStringLiteral(" D:  Disk Read Error")));
  ASSERT_FALSE(watched.busy_at_scan.empty());
  EXPECT_TRUE(watched.busy_at_scan.back());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(HandlersTest, FirstScanAndReportComeBeforeTheWindowIsFirstShown) {
  OpenWatched();
  ASSERT_EQ(watched.window_seen_at_scan.size(), 1u);
  EXPECT_FALSE(watched.window_seen_at_scan.front());
  EXPECT_TRUE(watched.busy_at_scan.front());
  EXPECT_TRUE(ReportText().startsWith(QStringLiteral("Drive   Total")));
  EXPECT_TRUE(ReportLists(*controls().Memo1, 'C'));
}

TEST_F(HandlersTest, AScanThatFailsIsShownInTheErrorBoxWithTheCursorAlreadyBack) {
  OpenWatched();
  ErrorBoxes boxes;
  watched.fail_next_scan = true;

  QTest::mouseClick(controls().Button1, Qt::LeftButton);

  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_EQ(boxes.texts().front(), QStringLiteral("drive table unreadable."));
  EXPECT_EQ(boxes.titles().front(), QStringLiteral("Quorbel"));
  EXPECT_FALSE(boxes.busy_under_box());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // The window goes on: the next REFRESH works.
  QTest::mouseClick(controls().Button1, Qt::LeftButton);
  EXPECT_EQ(boxes.texts().size(), 1u);
  EXPECT_TRUE(ReportLists(*controls().Memo1, 'C'));
}

TEST_F(HandlersTest, UnpairedEndsOfTheBusyCursorLeaveOtherCursorsAlone) {
  OpenWatched();
  QApplication::setOverrideCursor(Qt::CrossCursor);  // somebody else's
  window->EndBusy();
  window->BeginBusy();
  window->BeginBusy();
  window->EndBusy();
  window->EndBusy();
  window->EndBusy();
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
  QApplication::restoreOverrideCursor();
}

TEST_F(HandlersTest, CloseTimerIsASingleTenMillisecondShot) {
  OpenWatched();
  QTimer& timer = *window->findChild<QTimer*>(QStringLiteral("Timer1"));
  EXPECT_TRUE(timer.isSingleShot());
  EXPECT_EQ(timer.interval(), 10);
  EXPECT_FALSE(timer.isActive());  // only the unattended run starts it
}

// The notices may be given again while the window follows them: each
// descriptor it watches keeps its own drain, so a notice still reaches the
// logic, which scans once the burst is over.
TEST_F(HandlersTest, NoticesGivenAgainWhileFollowedStillReachTheLogic) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
  int drained = 0;
  window = std::make_unique<qt::MainWindow>(watched_workers, dir.files(), 0, SystemFileAccess());
  window->SetDriveChangeNotices({{ends[0], false, [&drained, fd = ends[0]] {
                                    char bytes[16];
                                    while (::read(fd, bytes, sizeof bytes) > 0) {
                                    }
                                    ++drained;
                                    return true;
                                  }}});
  window->Start();
  window->SetDriveChangeNotices({});
  const int scans = watched.scans;

  ASSERT_EQ(::write(ends[1], "x", 1), 1);
  EXPECT_TRUE(WaitUntil([&drained] { return drained == 1; })) << "the notice was not drained";
  EXPECT_TRUE(WaitUntil([&] { return watched.scans == scans + 1; })) << "no rescan followed";
  window.reset();
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace
}  // namespace quorbel::testing
