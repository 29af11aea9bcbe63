// The dots per inch a window is drawn at. The form is designed at 96 dots
// per inch (ui/form_scale.h scales it); on a screen scaled to 150 % (144)
// every length is half as long again.
//
// The calls that tell a window's own DPI came with Windows 10; they are
// looked up at run time, so that the program still starts on older
// systems, where every window is drawn at the system's DPI.
#pragma once

#include <windows.h>

#include "ui/form_scale.h"

namespace quorbel {

// A rectangle of the design, in Win32's terms, at dpi.
constexpr RECT ScaledRect(const DesignRect& design, int dpi) {
  const DesignRect scaled = ScaledToDpi(design, dpi);
  return {scaled.left, scaled.top, scaled.right(), scaled.bottom()};
}

class WindowDpi {
 public:
  // Looks the calls up in user32, which every window program has loaded.
  WindowDpi();

  // The DPI the window is drawn at now; the system's where the system
  // cannot tell a window's own.
  int Of(HWND window) const;
  // The height of a title bar with its sizing border above, at dpi.
  int TitleBarHeight(int dpi) const;

 private:
  using DpiForWindow = UINT(WINAPI*)(HWND);
  using SystemMetricsForDpi = int(WINAPI*)(int, UINT);
  DpiForWindow dpi_for_window_ = nullptr;
  SystemMetricsForDpi system_metrics_for_dpi_ = nullptr;
};

}  // namespace quorbel
