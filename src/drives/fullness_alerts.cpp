#include "drives/fullness_alerts.h"

#include <cstdio>

namespace quorbel {

std::vector<FullnessAlert> FindFullnessAlerts(const DriveTable& table, const DriveBoxes& boxes,
                                              int limit_percent) {
  std::vector<FullnessAlert> alerts;
  if (limit_percent <= 0) return alerts;
  for (std::size_t index = 0; index < table.slots.size(); ++index) {
    const DriveSlot& slot = table.slots[index];
    // A drive the system gave no means to measure was never asked: its
    // line is no news about the drive, and the run reports it as an error.
    if (!CategoryShown(slot.type_code, boxes) || !slot.unmeasured_reason.empty()) continue;
    const char letter = static_cast<char>('A' + index);
    if (slot.read_error) {
      alerts.push_back({letter, std::nullopt});
    } else if (slot.used_share && *slot.used_share >= limit_percent) {
      alerts.push_back({letter, slot.used_share});
    }
  }
  return alerts;
}

std::string FullnessAlertText(const FullnessAlert& alert, int limit_percent) {
  char text[64];
  if (alert.used_share) {
    std::snprintf(text, sizeof text, "%c: %d%% used (limit %d%%)", alert.letter, *alert.used_share,
                  limit_percent);
  } else {
    std::snprintf(text, sizeof text, "%c: cannot be read", alert.letter);
  }
  return text;
}

}  // namespace quorbel
