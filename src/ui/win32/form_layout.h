// Where every control of the main window goes, in client pixels, for a given
// client size and the window's DPI. The lengths below are the design's, at
// 96 dots per inch; the window scales them to its own DPI.
#pragma once

#include <windows.h>

#include <array>

namespace quorbel {

inline constexpr int kBarHeight = 41;
inline constexpr int kPanelWidth = 70;
inline constexpr int kGroupWidth = 369;
inline constexpr RECT kRefreshRect{2, 10, 2 + 65, 10 + 25};  // in the right panel

// The five boxes left to right, positions inside the group frame. Unknown is
// 69 wide rather than 65: in any face wider than MS P Gothic's bitmaps its
// caption was cut to "Unknow", and the frame has the room.
enum BoxSlot { kBoxHardDisk, kBoxRemovable, kBoxCdrom, kBoxRemote, kBoxUnknown, kBoxCount };

struct BoxPlacement {
  const wchar_t* caption;
  RECT rect;  // left, top, right, bottom
};

inline constexpr std::array<BoxPlacement, kBoxCount> kBoxPlacements{{
    {L"HardDisk", {8, 16, 8 + 73, 16 + 17}},
    {L"Removable", {80, 16, 80 + 81, 16 + 17}},
    {L"CD-ROM", {160, 16, 160 + 73, 16 + 17}},
    {L"Remote", {232, 16, 232 + 65, 16 + 17}},
    {L"Unknown", {296, 16, 296 + 69, 16 + 17}},
}};

// Keyboard order of the boxes, which is not their left-to-right order.
inline constexpr std::array<BoxSlot, kBoxCount> kBoxTabOrder{kBoxHardDisk, kBoxUnknown,
                                                             kBoxRemovable, kBoxRemote, kBoxCdrom};

struct FormLayout {
  RECT report;  // in the main window's client area
  RECT bar;     // in the main window's client area
  RECT panel;   // in the bar
  RECT group;   // in the bar
};

FormLayout LayOutForm(int client_width, int client_height, int dpi = 96);

}  // namespace quorbel
