// Notifications through the desktop's notification service on the user's
// session bus (org.freedesktop.Notifications), for the unattended run on
// Linux. Plain sd-bus: the program without a window links no toolkit.
#pragma once

#include "ui/desktop_notifier.h"

namespace quorbel {

// How long a notice may keep the run waiting for the service's answer.
inline constexpr int kNotifyReplySeconds = 3;

class SessionBusNotifier : public DesktopNotifier {
 public:
  // False at once without a session bus (cron, a service), and when the
  // service is missing, refuses or does not answer in time.
  bool Show(const DesktopNotice& notice) override;
};

}  // namespace quorbel
