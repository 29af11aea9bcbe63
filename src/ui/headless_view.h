// The window of a run with no display: keeps what the settings are written
// back from (bounds, boxes, report font), and says errors and fullness
// alerts on standard error instead of in a box. The report goes to the log
// alone; the run closes as soon as it has been written (RunHeadless), so
// the timers and the drive-change notices are never needed.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "ui/form_view.h"

namespace quorbel {

class HeadlessView : public FormView {
 public:
  explicit HeadlessView(std::FILE* errors = stderr) : errors_(errors) {}

  void SetCaption(const std::string& /*caption*/) override {}
  void SetBounds(const WindowBounds& bounds) override { bounds_ = bounds; }
  WindowBounds GetBounds() override { return bounds_; }
  void SetBoxes(const DriveBoxes& boxes) override { boxes_ = boxes; }
  DriveBoxes GetBoxes() override { return boxes_; }
  void SetReportFont(const ReportFont& font) override { font_ = font; }
  ReportFont GetReportFont() override { return font_; }
  void SetReportLines(const std::vector<std::string>& /*lines*/) override {}
  void BeginBusy() override {}
  void EndBusy() override {}
  void Minimize() override {}
  void StartCloseTimer() override {}
  void StopCloseTimer() override {}
  void FollowDriveChanges() override {}
  void StartRescanTimer() override {}
  void StopRescanTimer() override {}
  void Close() override {}
  // One line on standard error each, so that cron mails it.
  void ShowError(const std::string& text) override;
  void ShowAlert(const std::string& text) override;
  void ShowNotice(const std::string& text) override;

 private:
  std::FILE* errors_;
  WindowBounds bounds_;
  DriveBoxes boxes_;
  ReportFont font_;
};

// The whole unattended run without a window: create (the limits that
// could not be read and the alerts, then the log) and close. Returns the
// form's exit status.
class TForm1;
int RunHeadless(TForm1& form);

}  // namespace quorbel
