#include "drives/drive_boxes.h"

namespace quorbel {

BoxSlot BoxOf(DriveTypeCode code) {
  switch (code) {
    case kDriveRemovable:
      return kBoxRemovable;
    case kDriveFixed:
    case kDriveRamDisk:
      return kBoxHardDisk;
    case kDriveRemote:
      return kBoxRemote;
    case kDriveCdrom:
      return kBoxCdrom;
    default:
      // Unknown, no drive and undefined codes all sit under "Unknown".
      return kBoxUnknown;
  }
}

bool CategoryShown(DriveTypeCode code, const DriveBoxes& boxes) {
  return boxes[BoxOf(code)];
}

}  // namespace quorbel
