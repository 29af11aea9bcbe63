// The entry point of quorbel-window.so (see window_entry.h): picks the
// display platform before Qt can abort on a dead display, then runs the
// window on exactly that platform.
#include <cstdio>
#include <exception>
#include <string>

#include "app/linux/drive_stack.h"
#include "app/linux/window_entry.h"
#include "drives/linux/drive_change_notices.h"
#include "messages/errors.h"
#include "messages/standard_error.h"
#include "settings/program_files.h"
#include "ui/freedesktop/session_bus_notifier.h"
#include "ui/main_form.h"
#include "ui/qt/display_probe.h"
#include "ui/qt/platform_choice.h"
#include "ui/qt/qt_window.h"

extern "C" __attribute__((visibility("default"))) int quorbel_window_run_v1(
    char* program_name, int argument_count, const char* settings_path, const char* log_path,
    char* reason, std::size_t reason_size) {
  using namespace quorbel;
  try {
    // Held until the window has closed: the display keeps a client meanwhile.
    qt::SystemPlatformProbe probe;
    const qt::PlatformChoice choice =
        qt::ChoosePlatform(qt::DisplayEnvironment::OfProcess(), probe);
    if (choice.platform.empty()) {
      if (reason_size > 0) std::snprintf(reason, reason_size, "%s", choice.reason.c_str());
      return kWindowNoDisplay;
    }
    // Qt sees the program's name and the platform whose display answered,
    // never the user's arguments: one such as "-platform" would undo the
    // choice.
    std::string platform_option = "-platform";
    std::string platform = choice.platform;
    char* qt_argv[] = {program_name, platform_option.data(), platform.data(), nullptr};
    const int qt_argc = 3;

    const ProgramFiles files{settings_path, log_path};
    // The same letters as the run without a window, kept in the same file.
    LinuxDriveStack drives(files.settings_path);
    // Only an open window follows drives; the unattended run scans once and
    // leaves these unasked.
    linux_drives::DriveChangeNotices notices;
    SessionBusNotifier notifier;
    return RunQtWindow(qt_argc, qt_argv, argument_count, files, drives.access(), drives.workers(),
                       notices.Watched(), &notifier);
  } catch (const std::exception& error) {
    SayOnStandardError(ErrorBoxText(error.what()));
    return kExitUnknown;
  }
}
