#include "settings/alert_limit.h"

#include "settings/value_forms.h"

namespace quorbel {

std::int32_t ReadUsedPercentLimit(Profile& profile) {
  const std::int32_t limit =
      ParseNumber(profile.ReadString("Alert", "UsedPercent", ""), 0, profile.DecimalSeparator());
  return limit >= kUsedPercentLimitMin && limit <= kUsedPercentLimitMax ? limit : 0;
}

}  // namespace quorbel
