// The dots per inch a window is drawn at, and the form's lengths at it. The
// form is designed at 96 dots per inch; on a screen scaled to 150 % (144)
// every length is half as long again.
//
// The calls that tell a window's own DPI came with Windows 10; they are
// looked up at run time, so that the program still starts on older
// systems, where every window is drawn at the system's DPI.
#pragma once

#include <windows.h>

#include <cstdint>

#include "settings/settings.h"

namespace quorbel {

inline constexpr int kDesignDpi = 96;

// A length or coordinate of the form at dpi, rounded half away from zero,
// and back. Scaling the edges of a rectangle keeps neighbours touching.
std::int32_t ScaledToDpi(std::int32_t design, int dpi);
std::int32_t DesignFromDpi(std::int32_t pixels, int dpi);
RECT ScaledToDpi(const RECT& design, int dpi);
WindowBounds ScaledToDpi(const WindowBounds& design, int dpi);
WindowBounds DesignFromDpi(const WindowBounds& pixels, int dpi);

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
