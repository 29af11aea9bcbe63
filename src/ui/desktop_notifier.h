// The desktop's notifications, as a scheduled run uses them: the freedesktop
// notification service on the session bus on Linux, the notification area
// on Windows, a recorder in tests.
#pragma once

#include "drives/desktop_notices.h"

namespace quorbel {

class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  // Shows the notice and returns at once or within a few seconds. False
  // when there is nothing to show it on (no session, no service) or it was
  // refused: the drive's news stays unshown, to be shown on a later run.
  virtual bool Show(const DesktopNotice& notice) = 0;
};

}  // namespace quorbel
