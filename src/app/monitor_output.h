// What a monitoring check prints on standard output, the same from both
// systems' entry points; each writes it to its own standard output.
#pragma once

#include <string>

#include "app/command_line.h"
#include "drives/check_report.h"

namespace quorbel {

// The status line (--check) or the JSON report (--json) of the run; empty
// when neither was asked for.
std::string MonitorOutputText(MonitorOutput output, const RunOutcome& outcome);

}  // namespace quorbel
