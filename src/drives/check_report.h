// What a monitoring engine or a script reads of one run: the status line
// with performance data (--check) and the JSON document (--json). Both are
// built from the run's verdicts alone; nothing here measures or writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "drives/drive_states.h"

namespace quorbel {

struct RunOutcome {
  CheckResult result = CheckResult::kOk;
  std::vector<DriveVerdict> verdicts;  // every listed drive, in letter order
  // What kept the run from doing its whole job (a file that could not be
  // written), in the words the user is shown.
  std::vector<std::string> problems;
};

// The plugin output: "QUORBEL WARNING - F: 91% used, 8 GB free | 'C:'=…B;…",
// the drives at a level worst first, performance data for every listed
// drive with figures, then one line for each drive at a level. Every line
// ends with a line feed.
std::string CheckStatusText(const RunOutcome& outcome);

// The JSON document, ended by a line feed. Text that is not UTF-8 has each
// byte that does not fit replaced by U+FFFD.
std::string JsonReport(const RunOutcome& outcome);

// s as a JSON string, quotes included.
std::string JsonString(std::string_view text);

}  // namespace quorbel
