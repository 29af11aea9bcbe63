// The scheduled run's notifications on the desktop, when the user asked for
// them: each listed drive's news shown once, the marks of what was shown
// kept in the settings file.
#pragma once

#include <cstdint>
#include <vector>

#include "drives/drive_states.h"
#include "settings/profile.h"
#include "ui/desktop_notifier.h"

namespace quorbel {

// Shows what is new since the last run's notices and keeps the new marks;
// does nothing unless the file says "Notify=1" under "Alert". A notice the
// notifier could not show leaves its drive's old mark, so that it is news
// again on the next run. False when the marks could not be written.
bool TellDesktop(Profile& profile, const std::vector<DriveVerdict>& verdicts,
                 DesktopNotifier& notifier, std::int64_t now);

}  // namespace quorbel
