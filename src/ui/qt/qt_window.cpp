#include "ui/qt/qt_window.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ui/main_form.h"
#include "ui/qt/main_window.h"

namespace quorbel {
namespace {

// How long the window's teardown may take once its work is done.
constexpr auto kTeardownGrace = std::chrono::seconds(5);

// Qt 6.4's Wayland client can wait for ever as it shuts down: its display's
// destructor waits for the event thread, which can be left blocked reading
// a display that will send nothing more. The window is gone and everything
// written by then, but the process would never end (and a session's log-out
// or a script would wait on it). A teardown that outlasts the grace ends the
// process with the window's status. The thread's code stays mapped: the
// module is loaded never to be unloaded.
void EndWithinGrace(int status) {
  std::thread([status] {
    std::this_thread::sleep_for(kTeardownGrace);
    std::fflush(nullptr);
    std::_Exit(status);
  }).detach();
}

}  // namespace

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
  // already, and the settings and the log are written.
  const int status = window.form().ExitStatus();
  EndWithinGrace(status);
  return status;
}

}  // namespace quorbel
