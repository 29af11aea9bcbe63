// The interactive Linux window (and the unattended run on a desktop).
#pragma once

#include "drives/letter_workers.h"
#include "drives/linux/drive_change_notices.h"
#include "settings/program_files.h"

namespace quorbel {

// Starts the toolkit, runs the main window until it closes, returns the
// process's exit status. With notices, the window follows drives that come
// and go by itself.
int RunQtWindow(int argc, char** argv, int argument_count, const ProgramFiles& files,
                LetterWorkers& workers, linux_drives::DriveChangeNotices* notices = nullptr);

}  // namespace quorbel
