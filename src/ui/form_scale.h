// The form's design at a screen's density. The design (ui/form_design.h)
// and the stored window bounds count pixels of a 96-DPI screen; a window
// drawn at another DPI scales them, every length and coordinate by
// dpi / 96, rounded half away from zero.
//
// Contract: for dpi of 96 or more, scaling a number and scaling it back
// gives the number again, so bounds stored at one scale and read at the same
// scale come back unchanged.
#pragma once

#include <cstdint>

#include "settings/settings.h"
#include "ui/form_design.h"
#include "ui/rounded_quotient.h"

namespace quorbel {

inline constexpr int kDesignDpi = 96;

constexpr std::int32_t ScaledToDpi(std::int32_t design, int dpi) {
  return RoundedQuotient(std::int64_t{design} * dpi, kDesignDpi);
}

constexpr std::int32_t DesignFromDpi(std::int32_t pixels, int dpi) {
  return RoundedQuotient(std::int64_t{pixels} * kDesignDpi, dpi > 0 ? dpi : kDesignDpi);
}

// Edges are scaled, not sizes, so that neighbours keep touching.
constexpr DesignRect ScaledToDpi(const DesignRect& design, int dpi) {
  const std::int32_t left = ScaledToDpi(design.left, dpi);
  const std::int32_t top = ScaledToDpi(design.top, dpi);
  return {left, top, ScaledToDpi(design.right(), dpi) - left,
          ScaledToDpi(design.bottom(), dpi) - top};
}

// Window bounds scale their sizes as sizes: a stored width comes back as
// the same width wherever the window stood.
constexpr WindowBounds ScaledToDpi(const WindowBounds& design, int dpi) {
  return {ScaledToDpi(design.left, dpi), ScaledToDpi(design.top, dpi),
          ScaledToDpi(design.width, dpi), ScaledToDpi(design.height, dpi)};
}

constexpr WindowBounds DesignFromDpi(const WindowBounds& pixels, int dpi) {
  return {DesignFromDpi(pixels.left, dpi), DesignFromDpi(pixels.top, dpi),
          DesignFromDpi(pixels.width, dpi), DesignFromDpi(pixels.height, dpi)};
}

}  // namespace quorbel
