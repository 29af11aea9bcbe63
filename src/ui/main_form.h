// The main window's behaviour, whatever draws it: the creation and close
// sequences and the handlers, working on a FormView.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drives/fullness_alerts.h"
#include "drives/letter_workers.h"
#include "drives/scan.h"
#include "quorbel_version.h"
#include "settings/profile.h"
#include "settings/program_files.h"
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
// How long a burst of drive changes (a stick's partitions mounted one after
// the other, a share and its submounts) is gathered before the one rescan.
inline constexpr int kRescanDelayMs = 300;

// How a run ends, for whatever started it (cron, a systemd timer, Task
// Scheduler). An interactive window always ends with kExitOk.
inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;       // an error was reported; wins over alerts
inline constexpr int kExitNoDisplay = 2;   // Linux: no window to open and no argument
inline constexpr int kExitDriveAlert = 3;  // a listed drive is over the limit or unreadable

using ProfileOpener = std::function<std::unique_ptr<Profile>(const std::string& path)>;

class TForm1 {
 public:
  // Every scan runs the letters' work in workers, with the deadline.
  TForm1(FormView& view, LetterWorkers& workers, ProgramFiles files, int argument_count,
         ProfileOpener open_profile = OpenProfile);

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
  const std::vector<std::string>& report() const { return report_; }
  const DriveTable& drive_table() const { return DriveTable_; }
  // The unattended run's fullness check, made before its log is written:
  // the limit it used (0 when off) and what it found.
  int alert_limit() const { return alert_limit_; }
  const std::vector<FullnessAlert>& alerts() const { return alerts_; }
  // The status the process ends with once the window has closed.
  int ExitStatus() const;

 private:
  void Scan();
  void Show();
  void WriteLog();
  void ReportUnmeasured();
  void CheckFullness();
  void ReportError(const char* what);

  FormView& view_;
  LetterWorkers& workers_;
  ProgramFiles files_;
  int argument_count_;
  ProfileOpener open_profile_;
  std::unique_ptr<Profile> SettingsFile;
  DriveTable DriveTable_;
  std::vector<std::string> report_;
  bool close_failed_ = false;
  bool error_shown_ = false;
  int alert_limit_ = 0;
  std::vector<FullnessAlert> alerts_;
  bool scanning_ = false;    // a scan is under way (a modal box may pump events meanwhile)
  bool rescan_due_ = false;  // drives changed since the last scan began
};

}  // namespace quorbel
