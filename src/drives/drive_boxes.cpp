#include "drives/drive_boxes.h"

namespace quorbel {

bool CategoryShown(DriveTypeCode code, const DriveBoxes& boxes) {
  switch (code) {
    case kDriveRemovable:
      return boxes.removable;
    case kDriveFixed:
    case kDriveRamDisk:
      return boxes.hard_disk;
    case kDriveRemote:
      return boxes.remote;
    case kDriveCdrom:
      return boxes.cdrom;
    default:
      // Unknown, no drive and undefined codes all sit under "Unknown".
      return boxes.unknown;
  }
}

}  // namespace quorbel
