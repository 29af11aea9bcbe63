// The fullness check of a scheduled run: which drives listed in the report
// have reached the user's limit, and which of them cannot be read. Works on
// the last scan alone and never measures; the figures it compares are the
// ones the report's lines show, so an alert always agrees with the log.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "drives/scan.h"

namespace quorbel {

struct FullnessAlert {
  char letter = 'A';
  // Per cent used, as the line shows it; nothing when the line shows
  // "Disk Read Error".
  std::optional<int> used_share;
  friend bool operator==(const FullnessAlert&, const FullnessAlert&) = default;
};

// In letter order, one alert for every drive the boxes list whose used share
// is at or above limit_percent, or whose line shows "Disk Read Error" (but
// for a drive the system gave no means to measure: unmeasured_reason). None
// at all when the limit is off: 0 or less, as ReadUsedPercentLimit gives it.
std::vector<FullnessAlert> FindFullnessAlerts(const DriveTable& table, const DriveBoxes& boxes,
                                              int limit_percent);

// One alert as the user reads it, without the program's name or a line end:
// "C: 93% used (limit 90%)" or "E: cannot be read".
std::string FullnessAlertText(const FullnessAlert& alert, int limit_percent);

}  // namespace quorbel
