// The five category check boxes, passed by value so that the survey never
// has to know there is a window.
#pragma once

#include <array>

#include "drives/drive_source.h"

namespace quorbel {

// The five categories, in their boxes' left-to-right order on the bar.
enum BoxSlot { kBoxHardDisk, kBoxRemovable, kBoxCdrom, kBoxRemote, kBoxUnknown, kBoxCount };

// Which boxes are checked, read and set by slot: boxes[kBoxCdrom].
struct DriveBoxes {
  // HardDisk alone until the settings say otherwise.
  std::array<bool, kBoxCount> checked{true, false, false, false, false};

  constexpr bool operator[](BoxSlot slot) const { return checked[slot]; }
  constexpr bool& operator[](BoxSlot slot) { return checked[slot]; }
  friend bool operator==(const DriveBoxes&, const DriveBoxes&) = default;
};

// Every slot in order, for a loop over the boxes.
inline constexpr std::array<BoxSlot, kBoxCount> kBoxSlots{kBoxHardDisk, kBoxRemovable, kBoxCdrom,
                                                          kBoxRemote, kBoxUnknown};

// The box under which a drive of this type is listed.
BoxSlot BoxOf(DriveTypeCode code);

// Is a drive of this type listed in the report with these boxes?
bool CategoryShown(DriveTypeCode code, const DriveBoxes& boxes);

}  // namespace quorbel
