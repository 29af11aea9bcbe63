// The window of a run with no display: holds the state a window would, and
// reports errors and fullness alerts on stderr instead of in a box.
#pragma once

#include <cstdio>

#include "ui/form_view.h"

namespace quorbel {

class HeadlessView : public FormView {
 public:
  explicit HeadlessView(std::FILE* errors = stderr) : errors_(errors) {}

  void SetCaption(const std::string& caption) override { caption_ = caption; }
  void SetBounds(const WindowBounds& bounds) override;
  WindowBounds GetBounds() override { return bounds_; }
  void SetBoxes(const DriveBoxes& boxes) override { boxes_ = boxes; }
  DriveBoxes GetBoxes() override { return boxes_; }
  void SetReportFont(const ReportFont& font) override { font_ = font; }
  ReportFont GetReportFont() override { return font_; }
  void SetReportLines(const std::vector<std::string>& lines) override { lines_ = lines; }
  void BeginBusy() override {}
  void EndBusy() override {}
  void Minimize() override {}
  void StartCloseTimer() override { timer_running_ = true; }
  void StopCloseTimer() override { timer_running_ = false; }
  void FollowDriveChanges() override { following_ = true; }
  void StartRescanTimer() override { rescan_timer_running_ = true; }
  void StopRescanTimer() override { rescan_timer_running_ = false; }
  void Close() override { close_requested_ = true; }
  void ShowError(const std::string& text) override;
  // One line on stderr per alert, so that cron mails it.
  void ShowAlert(const std::string& text) override;

  bool timer_running() const { return timer_running_; }
  bool rescan_timer_running() const { return rescan_timer_running_; }
  bool following_drive_changes() const { return following_; }
  bool close_requested() const { return close_requested_; }
  bool reported_error() const { return reported_error_; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::FILE* errors_;
  std::string caption_;
  WindowBounds bounds_;
  DriveBoxes boxes_;
  ReportFont font_;
  std::vector<std::string> lines_;
  bool timer_running_ = false;
  bool rescan_timer_running_ = false;
  bool following_ = false;
  bool close_requested_ = false;
  bool reported_error_ = false;
};

// The whole unattended run without a window: create (alerts, then the log)
// and close. Returns the exit status: kExitOk, kExitError when an error was
// reported, else kExitDriveAlert when there was an alert.
class TForm1;
int RunHeadless(TForm1& form, HeadlessView& view);

}  // namespace quorbel
