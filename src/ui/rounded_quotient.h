// The one rounding the window's numbers use, for DPI scaling and for font
// points alike: a quotient rounded to the nearest integer, halves away from
// zero, as the settings file has always expected.
#pragma once

#include <cstdint>

namespace quorbel {

constexpr std::int32_t RoundedQuotient(std::int64_t numerator, std::int64_t denominator) {
  const bool negative = (numerator < 0) != (denominator < 0);
  const std::int64_t n = numerator < 0 ? -numerator : numerator;
  const std::int64_t d = denominator < 0 ? -denominator : denominator;
  const std::int64_t magnitude = (2 * n + d) / (2 * d);
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace quorbel
