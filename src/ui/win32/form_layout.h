// Where every control of the main window goes, in client pixels, for a given
// client size and the window's DPI: the form's design (ui/form_design.h), at
// 96 dots per inch, in Win32's terms. The window scales it to its own DPI.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>

#include "ui/form_design.h"
#include "ui/form_scale.h"

namespace quorbel {

constexpr RECT ToRect(const DesignRect& rect) {
  return {rect.left, rect.top, rect.right(), rect.bottom()};
}

// A design caption for the wide calls; captions are plain ASCII.
struct WideCaption {
  wchar_t text[16]{};
};

constexpr WideCaption Widen(const char* ascii) {
  WideCaption wide;
  for (std::size_t i = 0; ascii[i] != '\0' && i + 1 < std::size(wide.text); ++i) {
    wide.text[i] = static_cast<wchar_t>(ascii[i]);
  }
  return wide;
}

inline constexpr std::array<BoxDesign, kBoxCount> kWin32Boxes = BoxesFor(FormToolkit::kWin32);
constexpr std::array<WideCaption, kBoxCount> WidenBoxCaptions() {
  std::array<WideCaption, kBoxCount> captions{};
  for (const BoxSlot slot : kBoxSlots) captions[slot] = Widen(kWin32Boxes[slot].caption);
  return captions;
}

inline constexpr std::array<WideCaption, kBoxCount> kBoxCaptions = WidenBoxCaptions();

// The five boxes left to right, positions inside the group frame.
struct BoxPlacement {
  const wchar_t* caption;
  RECT rect;  // left, top, right, bottom
};

constexpr std::array<BoxPlacement, kBoxCount> PlaceBoxes() {
  std::array<BoxPlacement, kBoxCount> placements{};
  for (const BoxSlot slot : kBoxSlots) {
    placements[slot] = {kBoxCaptions[slot].text, ToRect(kWin32Boxes[slot].rect)};
  }
  return placements;
}

inline constexpr std::array<BoxPlacement, kBoxCount> kBoxPlacements = PlaceBoxes();

struct FormLayout {
  RECT report;  // in the main window's client area
  RECT bar;     // in the main window's client area
  RECT panel;   // in the bar
  RECT group;   // in the bar
};

FormLayout LayOutForm(int client_width, int client_height, int dpi = kDesignDpi);

}  // namespace quorbel
