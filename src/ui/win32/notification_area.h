// The scheduled run's notifications on Windows: a balloon from the
// program's own icon in the notification area (shown as a toast by
// Windows 10 and later), gone after the system's time-out or a click.
#pragma once

#include <windows.h>

#include "ui/desktop_notifier.h"

namespace quorbel {

// How long the end of a run that showed a notice keeps its icon for the
// balloon at most.
inline constexpr DWORD kBalloonLingerMs = 4000;

class NotificationAreaNotifier : public DesktopNotifier {
 public:
  explicit NotificationAreaNotifier(HINSTANCE instance) : instance_(instance) {}
  // The icon, and with it the balloon, goes with the notifier.
  ~NotificationAreaNotifier() override;
  NotificationAreaNotifier(const NotificationAreaNotifier&) = delete;
  NotificationAreaNotifier& operator=(const NotificationAreaNotifier&) = delete;

  // False when there is no notification area to show it in (no shell, a
  // service's desktop).
  bool Show(const DesktopNotice& notice) override;
  // After a notice: lets the balloon be seen until the system says it is
  // gone (its time-out, a click) or limit_ms have passed. Returns at once
  // when nothing was shown.
  void Linger(DWORD limit_ms = kBalloonLingerMs);

 private:
  HINSTANCE instance_;
  HWND window_ = nullptr;  // receives the icon's messages; no window is ever seen
  HICON icon_ = nullptr;
  bool added_ = false;
};

}  // namespace quorbel
