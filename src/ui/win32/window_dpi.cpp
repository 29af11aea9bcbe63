/*
 * Finds the DPI of a window and the height of its title bar, with the per-window calls of user32
 * where the constructor found them and the system-wide ones otherwise. A null pointer member is
 * what selects the older way.
 */
#include "ui/win32/window_dpi.h"

namespace quorbel {
namespace {

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : kDesignDpi;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  // The result is above zero even when no screen DC can be had.
  return dpi > 0 ? dpi : kDesignDpi;
}

template <typename Function>
Function Lookup(HMODULE module, const char* name) {
  if (module == nullptr) return nullptr;
  // The usual detour through a generic function pointer, as GetProcAddress
  // hands back a type that fits no call.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

WindowDpi::WindowDpi() {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  dpi_for_window_ = Lookup<DpiForWindow>(user32, "GetDpiForWindow");
  system_metrics_for_dpi_ = Lookup<SystemMetricsForDpi>(user32, "GetSystemMetricsForDpi");
}

int WindowDpi::Of(HWND window) const {
  if (dpi_for_window_ != nullptr && window != nullptr) {
    const UINT dpi = dpi_for_window_(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

int WindowDpi::TitleBarHeight(int dpi) const {
  const auto metric = [&](int index) {
    if (system_metrics_for_dpi_ != nullptr) {
      return system_metrics_for_dpi_(index, static_cast<UINT>(dpi));
    }
    // Here dpi has no effect: the metric comes at the system's own scale.
    return GetSystemMetrics(index);
  };
  // The padded border is part of the sizing frame's thickness but is a metric of its own.
  return metric(SM_CYCAPTION) + metric(SM_CYSIZEFRAME) + metric(SM_CXPADDEDBORDER);
}

}  // namespace quorbel
