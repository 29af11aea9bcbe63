#include "ui/qt/qt_window.h"

#include <QApplication>

#include "ui/main_form.h"
#include "ui/qt/main_window.h"

namespace quorbel {

int RunQtWindow(int argc, char** argv, int argument_count, const ProgramFiles& files,
                LetterWorkers& workers, linux_drives::DriveChangeNotices* notices) {
  // QApplication keeps a reference to argc: it must outlive the loop.
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
  QApplication::setApplicationDisplayName(QString::fromLatin1(kApplicationTitle));

  qt::MainWindow window(workers, files, argument_count);
  if (notices != nullptr) {
    window.SetDriveChangeNotices({
        {notices->mount_table_fd(), true, {}},
        {notices->device_events_fd(), false, [notices] { return notices->DrainDeviceEvents(); }},
    });
  }
  window.Start();
  QApplication::exec();
  // Every failure has been shown in the error box, every alert on stderr,
  // already.
  return window.form().ExitStatus();
}

}  // namespace quorbel
