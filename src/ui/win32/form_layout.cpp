#include "ui/win32/form_layout.h"

#include <algorithm>

namespace quorbel {

// The bar keeps its height at the bottom however low the window gets; the
// report takes what is left above it, down to nothing.
FormLayout LayOutForm(int client_width, int client_height) {
  const int width = std::max(client_width, 0);
  const int bar_top = client_height - kBarHeight;
  FormLayout layout{};
  layout.report = {0, 0, width, std::max(bar_top, 0)};
  layout.bar = {0, bar_top, width, bar_top + kBarHeight};
  layout.panel = {width - kButtonPanelWidth, 0, width, kBarHeight};
  layout.group = {0, 0, kGroupBoxWidth, kBarHeight};
  return layout;
}

}  // namespace quorbel
