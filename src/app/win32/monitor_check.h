// The monitoring check on Windows (--check, --json): every drive it covers
// by its root, every volume mounted in a folder by that folder, measured
// with the options' deadline and judged by their levels over the settings
// file's. It writes no file: the settings are read when there are any, and
// no log or settings are written, so it runs from a folder it may not write.
#pragma once

#include <optional>

#include "app/monitor_options.h"
#include "drives/check_report.h"
#include "drives/letter_workers.h"

namespace quorbel {

// What the command line settles before any run: a refusal (the reason and
// the usage on the standard error it was given, 3), the help or the version
// (on standard output, 0). Nothing when a check or the plain run goes on.
std::optional<int> AnswerCommandLine(const MonitorOptions& options);

// The run as an engine reads it. The workers' source must outlive the
// process's threads: a drive that does not answer keeps one inside it.
RunOutcome RunMonitorCheck(const MonitorOptions& options, LetterWorkers& workers);

}  // namespace quorbel
