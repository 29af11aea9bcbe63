// The Windows entry point: the one main window and its message loop, or for
// a monitoring check the same run with no window at all.
#include <windows.h>

#include <exception>
#include <string>

#include "app/command_line.h"
#include "app/monitor_options.h"
#include "app/monitor_output.h"
#include "app/win32/monitor_check.h"
#include "drives/check_report.h"
#include "drives/win32/thread_letter_workers.h"
#include "drives/win32/win32_drive_source.h"
#include "settings/program_files.h"
#include "ui/main_form.h"
#include "ui/win32/error_box.h"
#include "ui/win32/main_window.h"
#include "ui/win32/notification_area.h"

namespace {

void RunMessageLoop(const quorbel::MainWindow& window) {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab and the arrow keys move between the bar's controls.
    if (window.hwnd() != nullptr && IsDialogMessageW(window.hwnd(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// A GUI program has no console of its own: the report goes to the standard
// output it was given (a pipe from an agent or a scheduled task's wrapper, a
// redirected file), and nowhere when it was given none.
void WriteStandardOutput(const std::string& text) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void PrintMonitorOutput(quorbel::MonitorOutput output, const quorbel::RunOutcome& outcome) {
  WriteStandardOutput(quorbel::MonitorOutputText(output, outcome));
}

// A monitoring engine waits for the answer on standard output: no window
// is made, no box waits for a person and no file is written.
int RunMonitor(quorbel::LetterWorkers& workers, const quorbel::MonitorOptions& options) {
  try {
    const quorbel::RunOutcome outcome = quorbel::RunMonitorCheck(options, workers);
    PrintMonitorOutput(options.output, outcome);
    return static_cast<int>(outcome.result);
  } catch (const std::exception& error) {
    PrintMonitorOutput(options.output,
                       {quorbel::CheckResult::kUnknown, {}, {quorbel::ErrorBoxText(error.what())}});
    return quorbel::kExitUnknown;
  }
}

// The process's exit status: Task Scheduler shows it as the last run result.
int Run(HINSTANCE instance) {
  // A drive that does not answer leaves its thread behind, still inside a
  // call of this source, until the process ends: the source must outlive
  // every scan's threads, not just this function.
  static quorbel::Win32DriveSource drives;
  quorbel::ThreadLetterWorkers workers(drives);
  const quorbel::MonitorOptions options =
      quorbel::ParseMonitorArguments(quorbel::SplitCommandLine(GetCommandLineA()));
  if (const auto answered = quorbel::AnswerCommandLine(options)) return *answered;
  if (options.output != quorbel::MonitorOutput::kNone) return RunMonitor(workers, options);
  quorbel::MainWindow window(instance);
  // Outlives the window: a balloon shown by the run stays a moment after it.
  quorbel::NotificationAreaNotifier notifier(instance);
  quorbel::TForm1 form(window, workers, quorbel::LocateProgramFiles(),
                       quorbel::CountCommandLineArguments(GetCommandLineA()),
                       quorbel::SystemFileAccess(), &notifier);
  window.Attach(form);
  if (!window.Create()) return form.unattended() ? quorbel::kExitUnknown : quorbel::kExitOk;
  // Before the first show: an unattended run is never seen as a normal window.
  form.FormCreate();
  window.ShowFirst();
  RunMessageLoop(window);
  notifier.Linger();
  return form.ExitStatus();
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // An empty floppy, CD or card reader is "Disk Read Error" in the report,
  // never the system's "insert a disk" box.
  SetErrorMode(SEM_FAILCRITICALERRORS);
  int status = quorbel::kExitOk;
  // Before the window exists, its error box has no form to ask whether
  // anybody will answer it.
  const UINT bound = quorbel::CountCommandLineArguments(GetCommandLineA()) > 0
                         ? quorbel::kUnattendedErrorBoxMs
                         : 0;
  quorbel::RunGuarded(
      nullptr, [instance, &status] { status = Run(instance); }, bound);
  return status;
}
