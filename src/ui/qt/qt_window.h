// The interactive Linux window (and the unattended run on a desktop).
#pragma once

#include "drives/letter_workers.h"
#include "settings/program_files.h"

namespace quorbel {

// Starts the toolkit, runs the main window until it closes, returns the
// process's exit status.
int RunQtWindow(int argc, char** argv, int argument_count, const ProgramFiles& files,
                LetterWorkers& workers);

}  // namespace quorbel
