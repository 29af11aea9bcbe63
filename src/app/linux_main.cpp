// The Linux program: the window when there is a display, otherwise the
// unattended run alone. The program links no window toolkit; the window is
// a module opened only when a display is named, so the unattended run works
// where Qt is not installed and never starts it without a display (cron).
// A monitoring check (--check, --json) never opens a window either: an
// engine or a script waits for its answer on standard output.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/linux/drive_stack.h"
#include "app/linux/monitor_check.h"
#include "app/linux/window_module_loader.h"
#include "app/monitor_options.h"
#include "app/monitor_output.h"
#include "messages/errors.h"
#include "messages/standard_error.h"
#include "platform/linux/program_path.h"
#include "settings/linux/said_notes.h"
#include "settings/program_files.h"
#include "ui/freedesktop/session_bus_notifier.h"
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

// The report a monitor or a script asked for, on standard output.
void PrintMonitorOutput(quorbel::MonitorOutput output, const quorbel::RunOutcome& outcome) {
  const std::string text = quorbel::MonitorOutputText(output, outcome);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quorbel;
  const int argument_count = CountArguments(argc, argv);
  const MonitorOptions options = ParseMonitorOptions(argc, argv);
  if (!options.error.empty()) {
    SayOnStandardError(options.error);
    SayOnStandardError(MonitorUsage());
    return kExitUnknown;
  }
  if (options.help || options.version) {
    const std::string text = options.help ? MonitorHelp(kMountSelectionHelp)
                                          : std::string("quorbel " QUORBEL_VERSION_TEXT "\n");
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? kExitOk : kExitUnknown;
  }
  const MonitorOutput output = options.output;
  if (output != MonitorOutput::kNone) {
    // A check writes nothing and needs no window: an engine waits for it.
    try {
      const RunOutcome outcome = RunMonitorCheck(options);
      PrintMonitorOutput(output, outcome);
      return static_cast<int>(outcome.result);
    } catch (const std::exception& error) {
      PrintMonitorOutput(output, RunOutcome{CheckResult::kUnknown, {}, {ProblemText(error)}});
      return kExitUnknown;
    }
  }
  const bool display = HaveDisplay();
  if (!display && argument_count == 0) {
    SayOnStandardError(
        "no display to open the window on; give any argument to write QUORBEL.LOG without one");
    return kExitNoDisplay;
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
        SayOnStandardError(problem);
        return kExitNoDisplay;
      }
      // A scheduled run with a stale DISPLAY still writes its log.
      SayOnStandardError(problem + "; writing QUORBEL.LOG without a window");
    }
    // A refused line is said once after each change, not in every mail of
    // a scheduled run.
    FileSaidNotes said(SaidNotesPath(files.settings_path));
    LinuxDriveStack drives(files.settings_path, &said);
    HeadlessView view;
    SessionBusNotifier notifier;
    TForm1 form(view, drives.workers(), files, argument_count, drives.access(), &notifier);
    return RunHeadless(form);
  } catch (const std::exception& error) {
    SayOnStandardError(ErrorBoxText(error.what()));
    return kExitUnknown;
  }
}
