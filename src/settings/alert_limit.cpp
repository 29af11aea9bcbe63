#include "settings/alert_limit.h"

#include "drives/fullness_alerts.h"
#include "settings/value_forms.h"

namespace quorbel {

std::int32_t ReadUsedPercentLimit(Profile& profile) {
  const std::int32_t limit =
      ParseNumber(profile.ReadString("Alert", "UsedPercent", ""), 0, profile.DecimalSeparator());
  return FullnessLimitOn(limit) ? limit : 0;
}

}  // namespace quorbel
