#include "ui/qt/qt_window.h"

#include <QApplication>

#include "ui/main_form.h"
#include "ui/qt/main_window.h"

namespace quorbel {

int RunQtWindow(int argc, char** argv, int argument_count, const ProgramFiles& files,
                LetterWorkers& workers) {
  // QApplication keeps a reference to argc: it must outlive the loop.
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
  QApplication::setApplicationDisplayName(QString::fromLatin1(kApplicationTitle));

  qt::MainWindow window(workers, files, argument_count);
  window.Start();
  QApplication::exec();
  // Every failure has been shown in the error box already; an unattended
  // run still says how it went, as it does without a display.
  return window.form().ExitStatus();
}

}  // namespace quorbel
