// The five category check boxes, passed by value so that the survey never
// has to know there is a window.
#pragma once

#include "drives/drive_source.h"

namespace quorbel {

struct DriveBoxes {
  bool hard_disk = true;   // CBVHD
  bool removable = false;  // CBVRV
  bool cdrom = false;      // CBVCD
  bool remote = false;     // CBVRT
  bool unknown = false;    // CBVUN

  friend bool operator==(const DriveBoxes&, const DriveBoxes&) = default;
};

// Is a drive of this type listed in the report with these boxes?
bool CategoryShown(DriveTypeCode code, const DriveBoxes& boxes);

}  // namespace quorbel
