// The interactive Linux window (and the unattended run on a desktop).
#pragma once

#include "drives/letter_workers.h"
#include "platform/linux/descriptor_notice.h"
#include "settings/program_files.h"
#include "ui/desktop_notifier.h"

namespace quorbel {

// Starts the toolkit, runs the main window until it closes, returns the
// process's exit status. With drive-change notices, the window follows
// drives that come and go by itself. With a notifier, an unattended run
// tells the desktop of drives at a level when the settings ask for it.
int RunQtWindow(int argc, char** argv, int argument_count, const ProgramFiles& files,
                FileAccess access, LetterWorkers& workers, DescriptorNotices notices = {},
                DesktopNotifier* notifier = nullptr);

}  // namespace quorbel
