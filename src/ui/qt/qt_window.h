// The interactive Linux window (and the unattended run on a desktop).
#pragma once

#include "drives/letter_workers.h"
#include "platform/linux/descriptor_notice.h"
#include "settings/program_files.h"

namespace quorbel {

// Starts the toolkit, runs the main window until it closes, returns the
// process's exit status. With drive-change notices, the window follows
// drives that come and go by itself.
int RunQtWindow(int argc, char** argv, int argument_count, const ProgramFiles& files,
                FileAccess access, LetterWorkers& workers, DescriptorNotices notices = {});

}  // namespace quorbel
