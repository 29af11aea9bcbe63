#pragma once

#include <array>

#include "drives/drive_boxes.h"
#include "drives/measure.h"

namespace quorbel {

struct DriveSlot {
  DriveTypeCode type_code = 0;
  LineBuffer line{};
};

// The result of the last scan, one slot per letter. Before the first scan
// every code is 0 and every line empty.
struct DriveTable {
  std::array<DriveSlot, DriveCount> slots{};
};

// Classifies all 26 letters and builds each line; measures what the boxes ask.
void ScanDrives(DriveSource& source, const DriveBoxes& boxes, DriveTable& table);

}  // namespace quorbel
