// The main window's behaviour, whatever draws it: the creation and close
// sequences and the handlers, working on a FormView.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drives/check_report.h"
#include "drives/drive_states.h"
#include "drives/letter_workers.h"
#include "drives/scan.h"
#include "quorbel_version.h"
#include "settings/profile.h"
#include "settings/program_files.h"
#include "ui/desktop_notifier.h"
#include "ui/form_design.h"
#include "ui/form_view.h"

namespace quorbel {

inline constexpr char kApplicationTitle[] = "Quorbel";
inline constexpr char kVersionCaption[] = "Quorbel Ver." QUORBEL_VERSION_TEXT;
// The pop-up menu's two credit lines under the version, the same in every
// window.
inline constexpr char kCreditLine1[] = "Drive space at a glance";
inline constexpr char kCreditLine2[] = "By the Quorbel developers";
inline constexpr int kCloseTimerMs = 10;
// How long an unattended run's error box waits for its OK before it closes
// itself and the run goes on to its end: a scheduled run has nobody to
// answer it, and whatever started it waits for its status.
inline constexpr unsigned kUnattendedErrorBoxMs = 15000;
// How long a burst of drive changes (a stick's partitions mounted one after
// the other, a share and its submounts) is gathered before the one rescan.
inline constexpr int kRescanDelayMs = 300;

// How an unattended run ends, for whatever started it (cron, a systemd
// timer, Task Scheduler, a monitoring engine), numbered as monitoring
// plugins number theirs. An interactive window always ends with kExitOk.
inline constexpr int kExitOk = static_cast<int>(CheckResult::kOk);  // no drive at a level
inline constexpr int kExitWarning = static_cast<int>(CheckResult::kWarning);
// A drive at the critical level, or one that should answer and cannot be read.
inline constexpr int kExitCritical = static_cast<int>(CheckResult::kCritical);
// The run could not do its job: a file could not be written, no window could
// be made. A drive at a level wins over it.
inline constexpr int kExitUnknown = static_cast<int>(CheckResult::kUnknown);
// Linux, not an unattended run: no window to open and no argument.
inline constexpr int kExitNoDisplay = 2;

class TForm1 {
 public:
  // Every scan runs the letters' work in workers, with the deadline; the
  // settings and the log are reached through access. An unattended run
  // given a notifier tells the desktop of drives newly at a level, when the
  // settings ask for it.
  TForm1(FormView& view, LetterWorkers& workers, ProgramFiles files, int argument_count,
         FileAccess access, DesktopNotifier* notifier = nullptr);

  // Settings, first scan and report; for the unattended run then the
  // fullness check and its alerts, the drives the system gave no means to
  // measure, and last the log. An unattended run starts its close whatever failed.
  void FormCreate();
  // Writes the settings. True when the window may close now.
  bool FormClose();
  void Button1Click();  // REFRESH: scan and show
  void CBVHDClick();    // any category box: re-filter the last scan
  void Timer1Timer();   // the unattended run's close
  // The system says drives may have come or gone: a filesystem mounted or
  // unmounted, a device or medium put in or taken out, a drive letter
  // added, mapped or dropped. The window follows by itself: a moment later
  // (RescanTimer) it scans and shows as REFRESH does, once for a whole
  // burst of such notices. The unattended run takes no notice.
  void DrivesChanged();
  // The gathering wait is over: the rescan, unless a scan is under way, in
  // which case it waits for another round.
  void RescanTimer();

  bool unattended() const { return argument_count_ > 0; }
  // The status the process ends with once the window has closed.
  int ExitStatus() const;
  // The run as monitors read it: its result, verdicts, and as its problems
  // the limits that could not be read, then the errors.
  RunOutcome Outcome() const;

 private:
  // The unattended run's fullness check, made before its log is written:
  // the alert line of each listed drive at a level or in error (letter
  // order).
  std::vector<std::string> AlertLines() const;
  void Scan();
  void Show();
  void WriteLog();
  void ReportUnmeasured();
  void CheckFullness();
  void ReportError(const std::exception& error);

  FormView& view_;
  LetterWorkers& workers_;
  ProgramFiles files_;
  int argument_count_;
  FileAccess access_;
  DesktopNotifier* notifier_;
  std::unique_ptr<Profile> SettingsFile;
  DriveTable DriveTable_;
  std::vector<std::string> report_;
  bool close_failed_ = false;
  std::vector<std::string> errors_;    // every error shown, in its box's words
  std::vector<std::string> problems_;  // the same, as the monitoring outputs say them
  // Every limit that could not be read, as it was told: a check says them
  // too, or a typo would silently mean no alert, ever.
  std::vector<std::string> unread_limits_;
  std::vector<DriveVerdict> verdicts_;
  bool scanning_ = false;    // a scan is under way (a modal box may pump events meanwhile)
  bool rescan_due_ = false;  // drives changed since the last scan began
};

}  // namespace quorbel
