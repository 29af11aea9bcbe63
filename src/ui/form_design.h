// The main window's design, written once for every window toolkit: the
// controls' captions and rectangles, the keyboard order, the bar's panel,
// group box and button, the window's least width, and where the font dialog
// opens. Both windows draw from it; its least height, which depends on the
// screen's density, is in ui/form_scale.h.
//
// Contract:
// - Rectangles are in pixels of a 96-DPI screen, each in its parent's client
//   area: the boxes in the bar (their group box sits at the bar's left edge),
//   REFRESH in the panel at the bar's right end. The bar spans the window's
//   width along the bottom; the report view takes what is left above it.
// - Where a toolkit draws a control otherwise, the exception is written here
//   (BoxesFor) with its reason, not in that toolkit's window.
// - Plain constexpr data and arithmetic, nothing of any toolkit: a screen of
//   another density scales these numbers.
#pragma once

#include <array>
#include <cstdint>

#include "drives/drive_boxes.h"
#include "settings/window_bounds.h"

namespace quorbel {

struct DesignRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  constexpr int right() const { return left + width; }
  constexpr int bottom() const { return top + height; }
};

// The window toolkits the design is drawn with.
enum class FormToolkit { kQt, kWin32 };

// The size the window was designed at. The settings replace it before the
// first show unless reading them fails.
inline constexpr int kDesignClientWidth = 445;
inline constexpr int kDesignClientHeight = 344;
// The window is never narrower than kMinimumWidth (settings/window_bounds.h),
// its outer width.

// The bar along the bottom (Panel2), its group box of category boxes on the
// left (GroupBox1, no caption) and the panel holding REFRESH on the right
// (Panel1).
inline constexpr int kBarHeight = 41;
inline constexpr int kGroupBoxWidth = 369;
inline constexpr int kButtonPanelWidth = 70;

inline constexpr char kRefreshName[] = "Button1";
inline constexpr char kRefreshCaption[] = "REFRESH";
inline constexpr DesignRect kRefreshRect{2, 10, 65, 25};  // in the panel

// What a screen reader says of the report and of the group of boxes: the
// form gives them no caption to read.
inline constexpr char kReportAccessibleName[] = "Drive report";
inline constexpr char kReportAccessibleDescription[] =
    "The total, used and free space of each drive shown, one line per drive, under a header";
inline constexpr char kBoxGroupAccessibleName[] = "Drive kinds shown";
inline constexpr char kBoxGroupAccessibleDescription[] = "Which kinds of drive the report lists";

struct BoxDesign {
  const char* name;     // the control's name (CBVHD...)
  const char* caption;  // what the box says
  DesignRect rect;      // in the bar
};

// The five category boxes (BoxSlot, drives/drive_boxes.h), by slot.
inline constexpr std::array<BoxDesign, kBoxCount> kBoxDesigns{{
    {"CBVHD", "HardDisk", {8, 16, 73, 17}},
    {"CBVRV", "Removable", {80, 16, 81, 17}},
    {"CBVCD", "CD-ROM", {160, 16, 73, 17}},
    {"CBVRT", "Remote", {232, 16, 65, 17}},
    {"CBVUN", "Unknown", {296, 16, 65, 17}},
}};

// Windows draws "Unknown" 69 wide rather than 65: in any face wider than
// MS P Gothic's bitmaps its caption was cut to "Unknow", and the group box
// has the room. (Qt narrows the boxes' font instead.)
inline constexpr int kUnknownBoxWidthOnWin32 = 69;

// The boxes as a toolkit draws them: the design with that toolkit's
// exceptions.
constexpr std::array<BoxDesign, kBoxCount> BoxesFor(FormToolkit toolkit) {
  std::array<BoxDesign, kBoxCount> boxes = kBoxDesigns;
  if (toolkit == FormToolkit::kWin32) boxes[kBoxUnknown].rect.width = kUnknownBoxWidthOnWin32;
  return boxes;
}

// Keyboard order: REFRESH first, then the boxes in this order, which is not
// their left-to-right order. The report view is not reached by Tab.
inline constexpr std::array<BoxSlot, kBoxCount> kBoxTabOrder{kBoxHardDisk, kBoxUnknown,
                                                             kBoxRemovable, kBoxRemote, kBoxCdrom};

struct DesignPoint {
  int x = 0;
  int y = 0;
};

// Where the font dialog opens on a screen (its rectangle): centred across
// it, the dialog's top at a third of the height the dialog leaves free.
// dialog_width and dialog_height are its outer size, frame included.
constexpr DesignPoint FontDialogPlace(const DesignRect& screen, int dialog_width,
                                      int dialog_height) {
  return {screen.left + (screen.width - dialog_width) / 2,
          screen.top + (screen.height - dialog_height) / 3};
}

}  // namespace quorbel
