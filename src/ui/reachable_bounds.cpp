#include "ui/reachable_bounds.h"

#include <algorithm>
#include <limits>

namespace quorbel {
namespace {

// Sixty-four bits throughout: stored bounds may be anything the file holds.
struct Span {
  std::int64_t from, to;  // half-open
  std::int64_t length() const { return std::max<std::int64_t>(0, to - from); }
};

Span Overlap(Span a, Span b) {
  return {std::max(a.from, b.from), std::min(a.to, b.to)};
}

// How far apart two spans are; 0 when they touch or overlap.
std::int64_t Gap(Span a, Span b) {
  return std::max<std::int64_t>({0, b.from - a.to, a.from - b.to});
}

Span Across(const WindowBounds& r) {
  return {r.left, std::int64_t{r.left} + std::max(r.width, 0)};
}

Span Down(const WindowBounds& r) {
  return {r.top, std::int64_t{r.top} + std::max(r.height, 0)};
}

bool TitleBarOn(const WindowBounds& bounds, std::int64_t title_height, const WindowBounds& area) {
  const Span title_across = Across(bounds);
  const Span title_down{bounds.top, bounds.top + title_height};
  const std::int64_t grip_width = std::min<std::int64_t>(kTitleGripWidth, title_across.length());
  const std::int64_t grip_height = std::max<std::int64_t>(1, (title_height + 1) / 2);
  return Overlap(title_across, Across(area)).length() >= std::max<std::int64_t>(grip_width, 1) &&
         Overlap(title_down, Down(area)).length() >= grip_height;
}

// The work area the window system would call nearest: the one it overlaps
// most, else the one with the smallest distance to it.
const WindowBounds& Nearest(const WindowBounds& bounds, const std::vector<WindowBounds>& areas) {
  const WindowBounds* best = &areas.front();
  std::int64_t best_overlap = -1;
  double best_distance = std::numeric_limits<double>::max();
  for (const WindowBounds& area : areas) {
    const std::int64_t overlap =
        Overlap(Across(bounds), Across(area)).length() * Overlap(Down(bounds), Down(area)).length();
    const std::int64_t dx = Gap(Across(bounds), Across(area));
    const std::int64_t dy = Gap(Down(bounds), Down(area));
    // Squared, the gaps of the file's extreme numbers overflow 64 bits.
    const double distance = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
    if (overlap > best_overlap || (overlap == 0 && best_overlap == 0 && distance < best_distance)) {
      best = &area;
      best_overlap = overlap;
      best_distance = distance;
    }
  }
  return *best;
}

std::int32_t Clamp(std::int64_t value, std::int64_t low, std::int64_t high) {
  return static_cast<std::int32_t>(std::max(low, std::min(value, high)));
}

}  // namespace

WindowBounds ReachableBounds(const WindowBounds& bounds, std::int32_t title_height,
                             const std::vector<WindowBounds>& work_areas) {
  if (work_areas.empty()) return bounds;
  const std::int64_t title = std::max<std::int32_t>(title_height, 1);
  const auto on = std::find_if(work_areas.begin(), work_areas.end(), [&](const WindowBounds& area) {
    return TitleBarOn(bounds, title, area);
  });
  const bool reachable = on != work_areas.end();
  const WindowBounds& area = reachable ? *on : Nearest(bounds, work_areas);
  WindowBounds moved = bounds;
  moved.width = std::min(std::max(bounds.width, 0), std::max(area.width, 0));
  moved.height = std::min(std::max(bounds.height, 0), std::max(area.height, 0));
  // As large as the area counts as cut: the whole of it must then lie on
  // the area, the bar at its bottom edge included.
  const bool cut_across = bounds.width >= area.width;
  const bool cut_down = bounds.height >= area.height;
  if (reachable && !cut_across && !cut_down) return bounds;

  // Each axis keeps its coordinate while the title bar's grip lies on the
  // area along it and nothing was cut from it: a window only too high up
  // keeps its left edge.
  const std::int64_t grip_width =
      std::max<std::int64_t>(std::min<std::int64_t>(kTitleGripWidth, Across(moved).length()), 1);
  const std::int64_t grip_height = std::max<std::int64_t>(1, (title + 1) / 2);
  const bool across_on = Overlap(Across(moved), Across(area)).length() >= grip_width;
  const bool down_on = Overlap({moved.top, moved.top + title}, Down(area)).length() >= grip_height;
  if (cut_across || !across_on) {
    moved.left = Clamp(bounds.left, area.left, std::int64_t{area.left} + area.width - moved.width);
  }
  if (cut_down || !down_on) {
    moved.top = Clamp(bounds.top, area.top, std::int64_t{area.top} + area.height - moved.height);
  }
  return moved;
}

}  // namespace quorbel
