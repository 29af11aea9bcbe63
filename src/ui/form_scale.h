// The form's design at a screen's density. The design (ui/form_design.h)
// and the stored window bounds count pixels of a 96-DPI screen; a window
// drawn at another DPI scales them, every length and coordinate by
// dpi / 96, rounded half away from zero.
//
// Contract: for dpi of 96 or more, scaling a number and scaling it back
// gives the number again, so bounds stored at one scale and read at the same
// scale come back unchanged.
#pragma once

#include <algorithm>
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

// The window's least size, in its own pixels at dpi. It is never narrower
// than the least width (its outer width), nor so low that the bar, or the
// first drive line under the report's header, is cut off: its client area
// holds the bar and the report's first kLeastReportLines lines in the
// report's own font. How high a line
// is and how much of the report view's height its edge and margins take
// are the toolkit's to measure (report_line, report_margins), and so is the
// window's own frame, which the least outer height adds.
constexpr std::int32_t LeastWidth(int dpi) {
  return ScaledToDpi(kMinimumWidth, dpi);
}

// The header and one drive line under it: a header alone tells nothing.
inline constexpr std::int32_t kLeastReportLines = 2;

constexpr std::int32_t LeastClientHeight(std::int32_t report_line, std::int32_t report_margins,
                                         int dpi) {
  return ScaledToDpi(kBarHeight, dpi) + kLeastReportLines * std::max(report_line, 1) +
         std::max(report_margins, 0);
}

// Bounds as the window takes them at dpi, the one rule every window and the
// window logic follow: no narrower than the least width, no lower than
// least_height (what the toolkit measured for the bar, a report line and the
// frame; 0 where nothing is measured), its position and any larger size as
// they were.
constexpr WindowBounds AtLeastSize(const WindowBounds& bounds, int dpi,
                                   std::int32_t least_height = 0) {
  return {bounds.left, bounds.top, std::max(bounds.width, LeastWidth(dpi)),
          std::max(bounds.height, least_height)};
}

}  // namespace quorbel
