// The unattended run on a desktop: minimized from the start and never shown
// normally, the log written, closed by its timer with the settings saved.
#include <QDir>
#include <QEvent>

#include "drives/report.h"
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
    window = std::make_unique<qt::MainWindow>(workers, dir.files(), 1, OpenProfile);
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
  const std::string log = dir.Read(kLogFileName);
  EXPECT_EQ(log, ReportFileText(window->form().report()));
  EXPECT_EQ(log.rfind(std::string(ReportHeader) + "\r\n", 0), 0u);
  EXPECT_NE(log.find(" C:  "), std::string::npos);
  EXPECT_NE(log.find(" F:  "), std::string::npos);
  const Settings written = ReadSettings(*OpenProfile(dir.files().settings_path));
  EXPECT_TRUE(written.boxes.remote);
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
  EXPECT_EQ(window->form().ExitStatus(), kExitError);
}

TEST_F(UnattendedRunTest, DrivesAtTheLimitEndTheRunWithTheAlertStatus) {
  // C: and F: are 75% used; F: is listed only with its box.
  dir.Write(kSettingsFileName, "[SetUp]\nScanRemote=1\n[Alert]\nUsedPercent=75\n");
  StartUnattended();
  ASSERT_TRUE(WaitUntil([this] { return !window->isVisible(); })) << "the timer never closed it";

  EXPECT_EQ(window->form().ExitStatus(), kExitDriveAlert);
  EXPECT_EQ(window->form().alerts(), (std::vector<FullnessAlert>{{'C', 75}, {'F', 75}}));
  EXPECT_EQ(window->form().alert_limit(), 75);
  // Written by hand with LF: so it stays.
  EXPECT_NE(dir.Read(kSettingsFileName).find("[Alert]\nUsedPercent=75\n"), std::string::npos);
}

}  // namespace
}  // namespace quorbel::testing
