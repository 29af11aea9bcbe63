// The limits of scheduled runs and monitoring checks: section "Alert" for
// every drive and "Alert F:" for one letter, keys "UsedPercent" and
// "FreeBelow" (the warning level), "CriticalUsedPercent" and
// "CriticalFreeBelow" (the critical level), "InodesUsedPercent" and
// "CriticalInodesUsedPercent" (the inode levels). Only a user puts them in the
// file; the program reads them and never writes them, so a file without
// them stays as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drives/drive_limits.h"
#include "settings/profile.h"

namespace quorbel {

inline constexpr char kAlertSection[] = "Alert";
// The inode levels, in the same sections: a used share of the inode table.
inline constexpr char kInodesWarningKey[] = "InodesUsedPercent";
inline constexpr char kInodesCriticalKey[] = "CriticalInodesUsedPercent";
inline constexpr std::int32_t kUsedPercentLimitMin = 1;
inline constexpr std::int32_t kUsedPercentLimitMax = 100;

// A share as the file spells it: a number read as the settings' other
// numbers are (so 90.5 is 90), a per cent sign after it allowed, from 1 to
// 100, or 0 for off. Nothing when it cannot be read.
std::optional<std::int32_t> ParseUsedPercent(std::string_view text, char decimal_separator = '.');

// A floor in bytes from a number and one of the report's units k, M, G or
// T (powers of 1000; a B after it allowed): "100G", "1.5 T", "500M". 0 on
// its own is off. Nothing when it cannot be read, a number without a unit
// included.
std::optional<std::uint64_t> ParseFreeBelow(std::string_view text);

struct AlertLimits {
  LimitsByLetter limits{};
  // The "Alert" section's alone, for a filesystem that holds no letter.
  DriveLimits defaults;
  // One line per value that could not be read, which turned its limit off,
  // for the user to see once: "[Alert F:] FreeBelow=100: ...".
  std::vector<std::string> problems;
};

// Every letter's limits: the "Alert" section's, overridden key by key by
// the letter's own section. An empty or missing key leaves the default.
AlertLimits ReadAlertLimits(Profile& profile);

}  // namespace quorbel
