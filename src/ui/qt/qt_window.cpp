#include "ui/qt/qt_window.h"

#include <QApplication>
#include <cstdio>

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
  // Every failure has been shown in the error box already. An unattended
  // run on a desktop (a timer in a graphical session) tells its alerts as
  // the run without a display does: on stderr and in the exit status.
  const TForm1& form = window.form();
  for (const std::string& problem : form.limit_problems()) {
    std::fprintf(stderr, "quorbel: %s\n", problem.c_str());
  }
  for (const std::string& line : form.AlertLines()) {
    std::fprintf(stderr, "quorbel: %s\n", line.c_str());
  }
  return form.ExitStatus();
}

}  // namespace quorbel
