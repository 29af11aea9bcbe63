// A monitoring check's outcome from what it learnt of each filesystem, the
// same on every system: each judged by the command line's levels over the
// settings file's, the run's status the worst of them.
#pragma once

#include <vector>

#include "app/monitor_options.h"
#include "drives/check_report.h"
#include "settings/alert_limit.h"

namespace quorbel {

// The verdicts in the answers' order. A filesystem holding a letter takes
// its letter's [Alert X:] levels, any other [Alert]'s. The problems are the
// file's limits that could not be read, then each filesystem the system
// gave no means to measure (its condition kNotMeasured, its reason said),
// which makes a run that is otherwise ok UNKNOWN.
RunOutcome JudgeCheck(const std::vector<FilesystemAnswer>& answers, const AlertLimits& limits,
                      const MonitorOptions& options);

}  // namespace quorbel
