/*
 * Chooses the text form of a finished run, and gives an empty string when no output was asked for.
 */
#include "app/monitor_output.h"

namespace quorbel {

std::string MonitorOutputText(MonitorOutput output, const RunOutcome& outcome) {
  switch (output) {
    case MonitorOutput::kJson:
      return JsonReport(outcome);
    case MonitorOutput::kCheck:
      return CheckStatusText(outcome);
    case MonitorOutput::kNone:
      break;
  }
  return "";
}

}  // namespace quorbel
