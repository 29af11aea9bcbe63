/*
 * Gives the GUI tests their files, fake drives, window and answers to modal dialogs. A test writes
 * its settings into the scratch directory first, since Open hands those paths to the new window
 * and starts it at once. Dialogs are answered from a timer, because the code that opened one is
 * blocked in the dialog's own event loop. TearDown destroys the window and then checks the
 * application-wide cursor, which would otherwise carry over into the next test.
 */
#include "window_fixture.h"

#include <unistd.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorbel::testing {

namespace fs = std::filesystem;

TempProgramDir::TempProgramDir() : path_(scratch_.path().string() + "/") {}

ProgramFiles TempProgramDir::files() const {
  return {path_ + kSettingsFileName, path_ + kLogFileName};
}

std::string TempProgramDir::Read(const char* name) const {
  std::ifstream in(path_ + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void TempProgramDir::Write(const char* name, const std::string& text) const {
  // The temporary stream closes at the end of this statement, so the text is in the file before a
  // window can read it.
  std::ofstream(path_ + name, std::ios::binary) << text;
}

void FillSampleMachine(FakeDriveSource& source) {
  // Total comes before free: 200'000'000'000 less 50'000'000'000 leaves 150'000'000'000 used, or
  // 75%. F: is 75% used too, E: 50%; tests rely on these figures.
  source['C'] = MountedDrive(kDriveFixed, 200'000'000'000, 50'000'000'000);
  source['D'].type = kDriveCdrom;
  source['E'] = MountedDrive(kDriveRemovable, 16'000'000'000, 8'000'000'000);
  source['F'] = MountedDrive(kDriveRemote, 1'000'000'000'000, 250'000'000'000);
}

bool ReportLists(const QPlainTextEdit& memo, char letter) {
  const QString prefix = QStringLiteral(" %1:").arg(QLatin1Char(letter));
  for (const QString& line : memo.toPlainText().split(QLatin1Char('\n'))) {
    if (line.startsWith(prefix)) return true;
  }
  return false;
}

ModalHand::ModalHand(Action action) : action_(std::move(action)) {
  timer_.setInterval(5);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    QWidget* dialog = QApplication::activeModalWidget();
    // An action that runs events lets this timer fire again; busy_with_ keeps it from being run
    // twice on the same dialog.
    if (dialog == nullptr || dialog == busy_with_ || !dialog->isVisible()) return;
    busy_with_ = dialog;
    ++seen_;
    action_(*dialog);
    busy_with_ = nullptr;
  });
  timer_.start();
}

ModalHand::~ModalHand() {
  timer_.stop();
}

ErrorBoxes::ErrorBoxes()
    : hand_([this](QWidget& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        if (box == nullptr) return;
        texts_.push_back(box->text());
        titles_.push_back(box->windowTitle());
        const QCursor* cursor = QApplication::overrideCursor();
        if (cursor != nullptr && cursor->shape() == Qt::WaitCursor) busy_under_box_ = true;
        // Clicked last, after text, title and cursor are noted, as OK ends the box.
        box->button(QMessageBox::Ok)->click();
      }) {}

bool WaitUntil(const std::function<bool()>& condition) {
  return QTest::qWaitFor(condition, 10'000);
}

qt::MainWindow& QtWindowTest::Open(int argument_count, FileAccess access) {
  window =
      std::make_unique<qt::MainWindow>(workers, dir.files(), argument_count, std::move(access));
  window->Start();
  // A minimized window may never be exposed, so being minimized counts as started too.
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()) || window->isMinimized());
  return *window;
}

qt::FormControls QtWindowTest::controls() const {
  qt::FormControls c;
  c.Memo1 = window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
  c.Panel2 = window->findChild<QWidget*>(QStringLiteral("Panel2"));
  c.Panel1 = window->findChild<QWidget*>(QStringLiteral("Panel1"));
  c.GroupBox1 = window->findChild<QGroupBox*>(QStringLiteral("GroupBox1"));
  c.Button1 = window->findChild<QPushButton*>(QStringLiteral("Button1"));
  for (const BoxSlot slot : kBoxSlots) {
    c.boxes[slot] = window->findChild<QCheckBox*>(QString::fromLatin1(kBoxDesigns[slot].name));
  }
  return c;
}

void QtWindowTest::TearDown() {
  window.reset();
  // Override cursors form a stack, so one restore may not be enough; the loop empties it even
  // after a failure.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "a busy cursor was left behind";
  while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

}  // namespace quorbel::testing
