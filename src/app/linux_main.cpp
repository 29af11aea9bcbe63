// The Linux program: the window when there is a display, otherwise the
// unattended run alone, without ever starting the toolkit (cron has no
// display).
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/command_line.h"
#include "drives/linux/linux_drive_source.h"
#include "drives/linux/linux_letter_workers.h"
#include "settings/errors.h"
#include "settings/program_files.h"
#include "ui/headless_view.h"
#include "ui/main_form.h"
#include "ui/qt/qt_window.h"

namespace {

bool HaveDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quorbel;
  const int argument_count = CountArguments(argc, argv);
  const bool display = HaveDisplay();
  if (!display && argument_count == 0) {
    std::fputs(
        "quorbel: no display to open the window on; give any argument to write "
        "QUORBEL.LOG without one\n",
        stderr);
    return 2;
  }
  try {
    const ProgramFiles files = LocateProgramFiles();
    LinuxDriveSource source;
    LinuxLetterWorkers workers(source);
    if (display) return RunQtWindow(argc, argv, argument_count, files, workers);
    HeadlessView view;
    TForm1 form(view, workers, files, argument_count);
    return RunHeadless(form, view);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", kApplicationTitle, ErrorBoxText(error.what()).c_str());
    return 1;
  }
}
