#include "ui/win32/form_layout.h"

#include <algorithm>

namespace quorbel {

// The bar keeps its height at the bottom however low the window gets; the
// report takes what is left above it, down to nothing.
FormLayout LayOutForm(int client_width, int client_height, int dpi) {
  const int width = std::max(client_width, 0);
  const int bar_height = ScaledToDpi(kBarHeight, dpi);
  const int bar_top = client_height - bar_height;
  FormLayout layout{};
  layout.report = {0, 0, width, std::max(bar_top, 0)};
  layout.bar = {0, bar_top, width, bar_top + bar_height};
  layout.panel = {width - ScaledToDpi(kButtonPanelWidth, dpi), 0, width, bar_height};
  layout.group = {0, 0, ScaledToDpi(kGroupBoxWidth, dpi), bar_height};
  return layout;
}

}  // namespace quorbel
