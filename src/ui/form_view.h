// What the window logic needs of a window. The Qt window, the Win32 window
// and the headless run each provide one. A window also tells the logic when
// the system says drives have come or gone (TForm1::DrivesChanged), from
// whatever notice its system gives, once asked to (FollowDriveChanges);
// everything else about that is decided by the logic.
#pragma once

#include <string>
#include <vector>

#include "drives/drive_boxes.h"
#include "settings/settings.h"

namespace quorbel {

class FormView {
 public:
  virtual ~FormView() = default;

  virtual void SetCaption(const std::string& caption) = 0;
  // Outer rectangle, frame included. GetBounds gives the normal rectangle of
  // a minimized window and the maximized rectangle of a maximized one.
  virtual void SetBounds(const WindowBounds& bounds) = 0;
  virtual WindowBounds GetBounds() = 0;
  virtual void SetBoxes(const DriveBoxes& boxes) = 0;
  virtual DriveBoxes GetBoxes() = 0;
  virtual void SetReportFont(const ReportFont& font) = 0;
  virtual ReportFont GetReportFont() = 0;
  virtual void SetReportLines(const std::vector<std::string>& lines) = 0;

  virtual void BeginBusy() = 0;  // hourglass for the length of a scan
  virtual void EndBusy() = 0;
  virtual void Minimize() = 0;
  virtual void StartCloseTimer() = 0;  // fires once after 10 ms
  virtual void StopCloseTimer() = 0;
  // From now on, tell the logic (TForm1::DrivesChanged) whenever the system
  // says drives came or went. Costs nothing while nothing changes but the
  // wait for the notice (and, for a change with no notice, such as a mapped
  // network drive on Windows, a cheap look at the drive letters now and
  // then).
  virtual void FollowDriveChanges() = 0;
  // The wait that gathers a burst of drive changes into one rescan: fires
  // once, kRescanDelayMs after it was started, into TForm1::RescanTimer.
  virtual void StartRescanTimer() = 0;
  virtual void StopRescanTimer() = 0;
  // Asks the window to close; the close still goes through FormClose.
  virtual void Close() = 0;
  // Modal error box; text already carries its final period.
  virtual void ShowError(const std::string& text) = 0;
  // One fullness alert of an unattended run ("C: 93% used (limit 90%)"),
  // told the moment it is found, before any file is written. Where the
  // system has a place for it (standard error on Linux); nowhere else.
  virtual void ShowAlert(const std::string& /*text*/) {}
};

}  // namespace quorbel
