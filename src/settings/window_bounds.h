// Where the window stands and how large it is, as the settings keep it, and
// the least width it never goes below: the window's design and the stored
// bounds' default both start from that width.
#pragma once

#include <cstdint>

namespace quorbel {

// The window is never narrower than this (its outer width).
inline constexpr std::int32_t kMinimumWidth = 450;

struct WindowBounds {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = kMinimumWidth;
  std::int32_t height = 250;
  friend bool operator==(const WindowBounds&, const WindowBounds&) = default;
};

}  // namespace quorbel
