// The monitoring check on Linux (--check, --json): every filesystem it
// covers, by its mount point, measured with the options' deadline and judged
// by their levels over the settings file's. It writes no file: the settings
// are read when there are any, and no log, settings or letter is written.
#pragma once

#include "app/monitor_options.h"
#include "drives/check_report.h"

namespace quorbel {

// The run as an engine reads it, from this process's mount table.
RunOutcome RunMonitorCheck(const MonitorOptions& options);

}  // namespace quorbel
