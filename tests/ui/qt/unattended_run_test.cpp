// The unattended run on a desktop: minimized from the start and never shown
// normally, the log written, closed by its timer with the settings saved.
#include <QDir>
#include <QEvent>

#include "drives/check_report.h"
#include "messages/errors.h"
#include "settings/settings.h"
#include "window_fixture.h"

namespace quorbel::testing {
namespace {

// Notes the window's state every time it is shown or changes state.
class ShowWatcher : public QObject {
 public:
  std::vector<Qt::WindowStates> states_when_shown;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange) {
      if (static_cast<QWidget*>(watched)->isVisible()) {
        states_when_shown.push_back(static_cast<QWidget*>(watched)->windowState());
      }
    }
    return false;
  }
};

class UnattendedRunTest : public QtWindowTest {
 protected:
  // Starts as the program does with one argument, watching every show.
  void StartUnattended() {
    window = std::make_unique<qt::MainWindow>(workers, dir.files(), 1, SystemFileAccess());
    window->installEventFilter(&watcher);
    window->Start();
  }
  ShowWatcher watcher;
};

TEST_F(UnattendedRunTest, WritesTheLogAndClosesItselfWithoutEverShowingANormalWindow) {
  dir.Write(kSettingsFileName, "[SetUp]\nScanRemote=1\n[Window]\nWidth=300\n");
  StartUnattended();
  EXPECT_TRUE(window->isMinimized());

  ASSERT_TRUE(WaitUntil([this] { return !window->isVisible(); })) << "the timer never closed it";

  ASSERT_FALSE(watcher.states_when_shown.empty());
  for (const Qt::WindowStates state : watcher.states_when_shown) {
    EXPECT_TRUE(state & Qt::WindowMinimized) << "shown as " << state.toInt();
  }
  // The sample machine with HardDisk and Remote checked: the lines of the
  // hard disk and the share, each ended as DOS ends its lines.
  EXPECT_EQ(dir.Read(kLogFileName),
            "Drive   Total       Used             Free\r\n"
            " C:  200000000k 150000000k( 75%)  50000000k( 25%)\r\n"
            " F:  1000000000k 750000000k( 75%) 250000000k( 25%)\r\n");
  const Settings written = ReadSettings(*OpenProfile(dir.files().settings_path));
  EXPECT_TRUE(written.boxes[kBoxRemote]);
  EXPECT_EQ(written.bounds, (WindowBounds{0, 0, 450, 250}));
}

// Nobody is there to close the window of an unattended run: once the box
// is answered, the run ends by itself, its settings saved and its status 1.
TEST_F(UnattendedRunTest, ALogThatCannotBeCreatedIsReportedAndTheRunStillEnds) {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.files().log_path)));  // in the way
  ErrorBoxes boxes;
  StartUnattended();

  ASSERT_EQ(boxes.texts().size(), 1u);
  const std::string log_path = dir.files().log_path;
  EXPECT_EQ(boxes.texts().front(),
            QString::fromStdString(ErrorBoxText(CannotCreateMessage(log_path)) + " (" + log_path +
                                   ": Is a directory)"));
  EXPECT_TRUE(boxes.texts().front().startsWith(QStringLiteral("ﾌｧｲﾙ ")));
  for (const Qt::WindowStates state : watcher.states_when_shown) {
    EXPECT_TRUE(state & Qt::WindowMinimized);
  }

  ASSERT_TRUE(WaitUntil([this] { return !window->isVisible(); }))
      << "the run waits for a person to close it";
  EXPECT_FALSE(dir.Read(kSettingsFileName).empty());
  EXPECT_EQ(window->form().ExitStatus(), kExitUnknown);
}

TEST_F(UnattendedRunTest, DrivesAtTheLimitEndTheRunWithTheAlertStatus) {
  // C: and F: are 75% used; F: is listed only with its box.
  dir.Write(kSettingsFileName, "[SetUp]\nScanRemote=1\n[Alert]\nUsedPercent=75\n");
  StartUnattended();
  ASSERT_TRUE(WaitUntil([this] { return !window->isVisible(); })) << "the timer never closed it";

  EXPECT_EQ(window->form().ExitStatus(), kExitWarning);
  // The alerts as a monitor reads them: the status line's long output, one
  // line a drive.
  const std::string status = CheckStatusText(window->form().Outcome());
  EXPECT_EQ(status.substr(status.find('\n') + 1),
            "C: 75% used (limit 75%)\nF: 75% used (limit 75%)\n");
  // Written by hand with LF: so it stays.
  EXPECT_NE(dir.Read(kSettingsFileName).find("[Alert]\nUsedPercent=75\n"), std::string::npos);
}

}  // namespace
}  // namespace quorbel::testing
