#include "ui/main_form.h"

#include <ctime>
#include <exception>
#include <utility>

#include "drives/report.h"
#include "messages/errors.h"
#include "settings/alert_limit.h"
#include "ui/desktop_alerts.h"
#include "ui/form_scale.h"

namespace quorbel {
namespace {

// Keeps the hourglass paired with its restore whatever a scan does.
class BusyGuard {
 public:
  explicit BusyGuard(FormView& view) : view_(view) { view_.BeginBusy(); }
  ~BusyGuard() { view_.EndBusy(); }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  FormView& view_;
};

// Marks a scan under way for as long as it runs, however it ends.
class ScanningFlag {
 public:
  explicit ScanningFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~ScanningFlag() { flag_ = false; }
  ScanningFlag(const ScanningFlag&) = delete;
  ScanningFlag& operator=(const ScanningFlag&) = delete;

 private:
  bool& flag_;
};

}  // namespace

TForm1::TForm1(FormView& view, LetterWorkers& workers, ProgramFiles files, int argument_count,
               FileAccess access, DesktopNotifier* notifier)
    : view_(view),
      workers_(workers),
      files_(std::move(files)),
      argument_count_(argument_count),
      access_(std::move(access)),
      notifier_(notifier) {}

void TForm1::FormCreate() {
  view_.SetCaption(kApplicationTitle);
  // From before the first scan, so that nothing that changes during it is
  // missed. An unattended run scans once and ends.
  if (!unattended()) view_.FollowDriveChanges();
  // Whatever fails here is shown and ends the sequence; the window still opens.
  try {
    SettingsFile = access_.open_profile(files_.settings_path);
    const Settings settings = ReadSettings(*SettingsFile);
    // The stored bounds count pixels of the design's density.
    view_.SetBounds(AtLeastSize(settings.bounds, kDesignDpi));
    view_.SetBoxes(settings.boxes);
    view_.SetReportFont(settings.font);
    Scan();
    Show();
    if (!unattended()) return;
    view_.Minimize();
    // What the drives say is told before any file is written, and before
    // any box that may wait: a full disk that cannot take the log is the
    // one whose alert matters most.
    CheckFullness();
    // A marks file that cannot be written is said when the settings are
    // written at the close, in the same file.
    if (notifier_ != nullptr) TellDesktop(*SettingsFile, verdicts_, *notifier_, std::time(nullptr));
    ReportUnmeasured();
    WriteLog();
  } catch (const std::exception& error) {
    ReportError(error);
  }
  // An unattended run ends by itself whatever happened: nobody is there to
  // close its window.
  if (unattended()) view_.StartCloseTimer();
}

bool TForm1::FormClose() {
  try {
    if (!SettingsFile) SettingsFile = access_.open_profile(files_.settings_path);
    const Settings settings{view_.GetBounds(), view_.GetBoxes(), view_.GetReportFont()};
    WriteSettings(*SettingsFile, settings);
    SettingsFile.reset();
    return true;
  } catch (const std::exception& error) {
    // One box per failure is enough: an unattended run has nobody to retry,
    // and a user who closes again after seeing it means to go without the
    // settings rather than be stuck with a window that cannot close.
    const bool give_up = unattended() || close_failed_;
    if (!close_failed_) ReportError(error);
    close_failed_ = true;
    return give_up;
  }
}

void TForm1::Button1Click() {
  try {
    Scan();
    Show();
  } catch (const std::exception& error) {
    ReportError(error);
  }
}

void TForm1::CBVHDClick() {
  try {
    Show();
  } catch (const std::exception& error) {
    ReportError(error);
  }
}

void TForm1::Timer1Timer() {
  view_.StopCloseTimer();
  view_.Close();
}

void TForm1::DrivesChanged() {
  if (unattended() || rescan_due_) return;
  rescan_due_ = true;
  view_.StartRescanTimer();
}

void TForm1::RescanTimer() {
  view_.StopRescanTimer();
  if (!rescan_due_) return;  // a scan since has seen the change
  if (scanning_) {
    view_.StartRescanTimer();
    return;
  }
  Button1Click();
}

void TForm1::Scan() {
  // Whatever changed before this scan began, it sees.
  if (rescan_due_) {
    rescan_due_ = false;
    view_.StopRescanTimer();
  }
  ScanningFlag scanning(scanning_);
  BusyGuard busy(view_);
  ScanDrives(workers_, view_.GetBoxes(), DriveTable_);
}

void TForm1::Show() {
  report_ = ShowDrives(DriveTable_, view_.GetBoxes());
  view_.SetReportLines(report_);
}

void TForm1::WriteLog() {
  std::string reason;
  switch (access_.replace_file(files_.log_path, ReportFileText(report_), &reason)) {
    case ReplaceResult::kOk:
      return;
    case ReplaceResult::kCannotCreate:
      throw QuorbelError(WithReason(CannotCreateMessage(files_.log_path), files_.log_path, reason),
                         CannotCreateProblem(files_.log_path, reason));
    case ReplaceResult::kWriteFailed:
      throw QuorbelError(WithReason(StreamWriteMessage(), files_.log_path, reason),
                         WriteFailedProblem(files_.log_path, reason));
  }
}

void TForm1::ReportUnmeasured() {
  for (std::size_t index = 0; index < DriveTable_.slots.size(); ++index) {
    const std::string& reason = DriveTable_.slots[index].unmeasured_reason;
    if (!reason.empty())
      ReportError(QuorbelError(NotMeasuredMessage(static_cast<char>('A' + index), reason)));
  }
}

void TForm1::CheckFullness() {
  const AlertLimits limits = ReadAlertLimits(*SettingsFile);
  // The boxes the report was just shown with decide which drives count.
  verdicts_ = JudgeDrives(DriveTable_, view_.GetBoxes(), limits.limits);
  unread_limits_ = limits.problems;
  for (const std::string& problem : unread_limits_) view_.ShowNotice(problem);
  for (const std::string& line : AlertLines()) view_.ShowAlert(line);
}

void TForm1::ReportError(const std::exception& error) {
  problems_.push_back(ProblemText(error));
  errors_.push_back(ErrorBoxText(error.what()));
  view_.ShowError(errors_.back());
}

std::vector<std::string> TForm1::AlertLines() const {
  std::vector<std::string> lines;
  for (const DriveVerdict& verdict : verdicts_) {
    if (Alerting(verdict)) lines.push_back(AlertText(verdict));
  }
  return lines;
}

int TForm1::ExitStatus() const {
  if (!unattended()) return kExitOk;
  const CheckResult worst = WorstResult(verdicts_);
  if (worst != CheckResult::kOk) return static_cast<int>(worst);
  return errors_.empty() ? kExitOk : kExitUnknown;
}

// A limit that could not be read leaves the status as the other limits
// make it: the run did its job, with that one limit off.
RunOutcome TForm1::Outcome() const {
  std::vector<std::string> problems = unread_limits_;
  problems.insert(problems.end(), problems_.begin(), problems_.end());
  return {static_cast<CheckResult>(ExitStatus()), verdicts_, std::move(problems)};
}

}  // namespace quorbel
