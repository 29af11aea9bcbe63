// Point sizes and pixel heights, converted with the window's one rounding.
#pragma once

#include <cstdint>

#include "ui/rounded_quotient.h"

namespace quorbel {

// A font height in pixels as the font calls take it: negative, the
// character height without internal leading.
constexpr std::int32_t PointsToHeight(std::int32_t points, std::int32_t pixels_per_inch) {
  return -RoundedQuotient(std::int64_t{points} * pixels_per_inch, 72);
}

constexpr std::int32_t HeightToPoints(std::int32_t height, std::int32_t pixels_per_inch) {
  return -RoundedQuotient(std::int64_t{height} * 72, pixels_per_inch);
}

}  // namespace quorbel
