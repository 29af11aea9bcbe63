// A view without a window that keeps what the window logic asked of it, as
// a window would show it: the report's lines, the timers, whether drive
// changes are followed, whether it was asked to close. Errors, alerts and
// notices still go where the run without a display says them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "ui/headless_view.h"

namespace quorbel::testing {

class HeadlessRecorder : public HeadlessView {
 public:
  explicit HeadlessRecorder(std::FILE* errors = stderr) : HeadlessView(errors) {}

  void SetReportLines(const std::vector<std::string>& lines) override { lines_ = lines; }
  void StartCloseTimer() override { timer_running_ = true; }
  void StopCloseTimer() override { timer_running_ = false; }
  void FollowDriveChanges() override { following_ = true; }
  void StartRescanTimer() override { rescan_timer_running_ = true; }
  void StopRescanTimer() override { rescan_timer_running_ = false; }
  void Close() override { close_requested_ = true; }

  const std::vector<std::string>& lines() const { return lines_; }
  bool timer_running() const { return timer_running_; }
  bool rescan_timer_running() const { return rescan_timer_running_; }
  bool following_drive_changes() const { return following_; }
  bool close_requested() const { return close_requested_; }

 private:
  std::vector<std::string> lines_;
  bool timer_running_ = false;
  bool rescan_timer_running_ = false;
  bool following_ = false;
  bool close_requested_ = false;
};

}  // namespace quorbel::testing
