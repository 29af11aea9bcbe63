// Point sizes and pixel heights, converted as the settings file has always
// expected: quotients rounded to the nearest integer, halves away from zero.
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

// A font height in pixels as the font calls take it: negative, the
// character height without internal leading.
constexpr std::int32_t PointsToHeight(std::int32_t points, std::int32_t pixels_per_inch) {
  return -RoundedQuotient(std::int64_t{points} * pixels_per_inch, 72);
}

constexpr std::int32_t HeightToPoints(std::int32_t height, std::int32_t pixels_per_inch) {
  return -RoundedQuotient(std::int64_t{height} * 72, pixels_per_inch);
}

}  // namespace quorbel
