// Where a window opens when its stored bounds come from a screen that is no
// longer there. Pure geometry over rectangles; each window supplies its own
// screens' work areas and the height of its title bar.
//
// Contract: bounds whose title bar can still be grabbed on some work area,
// and which are smaller than that area, come back exactly as given.
// Otherwise the window goes to that area (or, when its title bar is on
// none, to the nearest: the one it overlaps most, else the one closest to
// it), its width and height cut to the area's where they are larger.
// Along each axis where it is as large as the area (or was larger), or
// where the title bar is off the area, it moves as little as it takes to
// lie wholly inside the area; along the other it stays. With no work areas at all the bounds come back as given.
#pragma once

#include <cstdint>
#include <vector>

#include "settings/settings.h"

namespace quorbel {

// The part of the title bar that must lie on a work area for the user to
// drag the window by it: this many pixels across (or the whole width of a
// narrower window), and at least half the title bar's height.
inline constexpr std::int32_t kTitleGripWidth = 48;

// Work areas and bounds alike are left, top, width, height in the same
// screen coordinates.
WindowBounds ReachableBounds(const WindowBounds& bounds, std::int32_t title_height,
                             const std::vector<WindowBounds>& work_areas);

}  // namespace quorbel
