// The Linux program: the window when there is a display, otherwise the
// unattended run alone. The program links no window toolkit; the window is
// a module opened only when a display is named, so the unattended run works
// where Qt is not installed and never starts it without a display (cron).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/command_line.h"
#include "app/linux/window_module_loader.h"
#include "drives/linux/linux_drive_source.h"
#include "drives/linux/linux_letter_workers.h"
#include "messages/errors.h"
#include "platform/linux/program_path.h"
#include "settings/program_files.h"
#include "settings/remembered_letters.h"
#include "ui/headless_view.h"
#include "ui/main_form.h"

namespace {

bool HaveDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

void SayOnStandardError(const std::string& text) {
  std::fprintf(stderr, "quorbel: %s\n", text.c_str());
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
    if (display) {
      // Why there is no window, when there is none.
      std::string problem;
      WindowModuleLoad load = LoadWindowModule(WindowModulePaths(ProgramDirectory()));
      if (load.module) {
        const int status = load.module.Run(argv[0], argument_count, files, problem);
        if (status != kWindowNoDisplay) return status;
      } else {
        problem = load.problem;
      }
      if (argument_count == 0) {
        std::fprintf(stderr, "quorbel: %s\n", problem.c_str());
        return 2;
      }
      // A scheduled run with a stale DISPLAY still writes its log.
      std::fprintf(stderr, "quorbel: %s; writing QUORBEL.LOG without a window\n", problem.c_str());
    }
    SettingsLetterMemory letters(OpenProfile(files.settings_path), SayOnStandardError);
    LinuxDriveSource source("/", letters);
    LinuxLetterWorkers workers(source);
    HeadlessView view;
    TForm1 form(view, workers, files, argument_count);
    return RunHeadless(form, view);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", kApplicationTitle, ErrorBoxText(error.what()).c_str());
    return 1;
  }
}
