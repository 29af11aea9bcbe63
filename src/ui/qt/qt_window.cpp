#include "ui/qt/qt_window.h"

#include <QApplication>

#include "ui/main_form.h"
#include "ui/qt/main_window.h"

namespace quorbel {

int RunQtWindow(int argc, char** argv, int argument_count, const ProgramFiles& files,
                FileAccess access, LetterWorkers& workers, DescriptorNotices notices,
                DesktopNotifier* notifier) {
  // QApplication keeps a reference to argc: it must outlive the loop.
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
  QApplication::setApplicationDisplayName(QString::fromLatin1(kApplicationTitle));

  qt::MainWindow window(workers, files, argument_count, std::move(access), notifier);
  window.SetDriveChangeNotices(std::move(notices));
  window.Start();
  QApplication::exec();
  // Every failure has been shown in the error box, every alert on stderr,
  // already.
  return window.form().ExitStatus();
}

}  // namespace quorbel
