// What the GUI tests share: a throw-away program directory, a small machine
// of fake drives, the window over them, and a hand for modal dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QString>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "drives/fake_drive_source.h"
#include "settings/fake_profile.h"
#include "settings/program_files.h"
#include "support/inline_letter_workers.h"
#include "support/scratch_dir.h"
#include "ui/qt/main_window.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << text.toStdString();
}

namespace quorbel::testing {

// A fresh directory standing in for the program's own.
class TempProgramDir {
 public:
  TempProgramDir();
  TempProgramDir(const TempProgramDir&) = delete;
  TempProgramDir& operator=(const TempProgramDir&) = delete;

  const std::string& path() const { return path_; }
  ProgramFiles files() const;
  std::string Read(const char* name) const;  // "" when missing
  void Write(const char* name, const std::string& text) const;

 private:
  ScratchDir scratch_;
  std::string path_;  // with a trailing slash
};

// C: a fixed disk, D: a CD-ROM drive with no disc, E: a mounted removable
// drive, F: a network drive; every other letter has no drive.
void FillSampleMachine(FakeDriveSource& source);

// Does the report hold a line for this drive letter?
bool ReportLists(const QPlainTextEdit& memo, char letter);

// Runs action on every modal dialog that comes up while it lives, so that a
// test can drive a dialog's own event loop from outside.
class ModalHand {
 public:
  using Action = std::function<void(QWidget& dialog)>;
  explicit ModalHand(Action action);
  ~ModalHand();
  ModalHand(const ModalHand&) = delete;
  ModalHand& operator=(const ModalHand&) = delete;

  int seen() const { return seen_; }

 private:
  Action action_;
  QTimer timer_;
  QWidget* busy_with_ = nullptr;
  int seen_ = 0;
};

// Answers every error box with OK and keeps what it said.
class ErrorBoxes {
 public:
  ErrorBoxes();
  const std::vector<QString>& texts() const { return texts_; }
  const std::vector<QString>& titles() const { return titles_; }
  // Was a busy cursor up while a box was shown?
  bool busy_under_box() const { return busy_under_box_; }

 private:
  std::vector<QString> texts_;
  std::vector<QString> titles_;
  bool busy_under_box_ = false;
  ModalHand hand_;
};

bool WaitUntil(const std::function<bool()>& condition);

class QtWindowTest : public ::testing::Test {
 protected:
  QtWindowTest() { FillSampleMachine(source); }
  void TearDown() override;

  // The window over the sample machine, created and shown as the program
  // does it.
  qt::MainWindow& Open(int argument_count = 0, FileAccess access = SystemFileAccess());
  // The window's controls as a user's tools find them: by their names.
  qt::FormControls controls() const;
  QString ReportText() const { return controls().Memo1->toPlainText(); }

  TempProgramDir dir;
  FakeDriveSource source;
  InlineLetterWorkers workers{source};  // the sample machine always answers
  std::unique_ptr<qt::MainWindow> window;
};

}  // namespace quorbel::testing
