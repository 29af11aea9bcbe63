#include "ui/win32/window_dpi.h"

#include "ui/win32/font_units.h"

namespace quorbel {
namespace {

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : kDesignDpi;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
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

std::int32_t ScaledToDpi(std::int32_t design, int dpi) {
  return RoundedQuotient(std::int64_t{design} * dpi, kDesignDpi);
}

std::int32_t DesignFromDpi(std::int32_t pixels, int dpi) {
  return RoundedQuotient(std::int64_t{pixels} * kDesignDpi, dpi > 0 ? dpi : kDesignDpi);
}

RECT ScaledToDpi(const RECT& design, int dpi) {
  return {ScaledToDpi(design.left, dpi), ScaledToDpi(design.top, dpi),
          ScaledToDpi(design.right, dpi), ScaledToDpi(design.bottom, dpi)};
}

// Sizes are scaled as sizes, so that a stored width always comes back as
// the same width whatever the position.
WindowBounds ScaledToDpi(const WindowBounds& design, int dpi) {
  return {ScaledToDpi(design.left, dpi), ScaledToDpi(design.top, dpi),
          ScaledToDpi(design.width, dpi), ScaledToDpi(design.height, dpi)};
}

WindowBounds DesignFromDpi(const WindowBounds& pixels, int dpi) {
  return {DesignFromDpi(pixels.left, dpi), DesignFromDpi(pixels.top, dpi),
          DesignFromDpi(pixels.width, dpi), DesignFromDpi(pixels.height, dpi)};
}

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
    return GetSystemMetrics(index);
  };
  return metric(SM_CYCAPTION) + metric(SM_CYSIZEFRAME) + metric(SM_CXPADDEDBORDER);
}

}  // namespace quorbel
