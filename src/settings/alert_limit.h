// The optional fullness limit of scheduled runs: section "Alert", key
// "UsedPercent". Only a user puts it in the file; the program reads it and
// never writes it, so a file without it stays as it was.
#pragma once

#include <cstdint>

#include "settings/profile.h"

namespace quorbel {

// The limit is on from 1 to 100 per cent; any other value turns it off.
inline constexpr std::int32_t kUsedPercentLimitMin = 1;
inline constexpr std::int32_t kUsedPercentLimitMax = 100;

// The limit in per cent, read as the other numbers are (so 90.5 is 90), or
// 0, meaning off, when the key is missing, malformed or outside 1 to 100.
std::int32_t ReadUsedPercentLimit(Profile& profile);

}  // namespace quorbel
