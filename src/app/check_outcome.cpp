#include "app/check_outcome.h"

namespace quorbel {

RunOutcome JudgeCheck(const std::vector<FilesystemAnswer>& answers, const AlertLimits& limits,
                      const MonitorOptions& options) {
  RunOutcome outcome;
  outcome.problems = limits.problems;
  bool unmeasured = false;
  for (const FilesystemAnswer& answer : answers) {
    const bool lettered = answer.letter >= 'A' && answer.letter <= 'Z';
    const DriveLimits& from_file =
        lettered ? limits.limits[static_cast<std::size_t>(answer.letter - 'A')] : limits.defaults;
    outcome.verdicts.push_back(JudgeFilesystem(answer, WithCommandLine(from_file, options)));
    if (answer.condition == SlotCondition::kNotMeasured) {
      outcome.problems.push_back(answer.name + " " + answer.reason);
      unmeasured = true;
    }
  }
  outcome.result = WorstResult(outcome.verdicts);
  // A limit that cannot be read leaves the status as the other limits make
  // it; a filesystem the system gave no means to measure does not.
  if (outcome.result == CheckResult::kOk && unmeasured) outcome.result = CheckResult::kUnknown;
  return outcome;
}

}  // namespace quorbel
