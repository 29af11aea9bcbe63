#include "drives/scan.h"

#include <cstdio>
#include <cstring>

namespace quorbel {
namespace {

// What a letter's line carries when the drive is not measured, and whether
// it is measured with these boxes.
struct Verdict {
  bool measure;
  const char* word;
};

Verdict Judge(DriveTypeCode code, const DriveBoxes& boxes) {
  switch (code) {
    case kDriveUnknown:
      return {boxes.unknown, "Unknown"};
    case kDriveNoRootDir:
      return {false, "No drive"};
    case kDriveRemovable:
      return {boxes.removable, "Removable"};
    case kDriveFixed:
    case kDriveRamDisk:
      return {true, ""};  // hard disks are measured whatever the box says
    case kDriveRemote:
      return {boxes.remote, "Remote(network)"};
    case kDriveCdrom:
      return {boxes.cdrom, "CD-ROM"};
    default:
      return {false, "Undefined"};
  }
}

void Append(LineBuffer& line, const char* text) {
  const std::size_t used = std::strlen(line.data());
  std::snprintf(line.data() + used, line.size() - used, "%s", text);
}

}  // namespace

void ScanDrives(DriveSource& source, const DriveBoxes& boxes, DriveTable& table) {
  source.BeginScan();
  LineBuffer MeasureText{};
  for (std::uint8_t index = 0; index < DriveCount; ++index) {
    DriveSlot& slot = table.slots[index];
    const char letter = static_cast<char>('A' + index);
    slot.type_code = source.DriveType(index);
    std::snprintf(slot.line.data(), slot.line.size(), " %c:  ", letter);
    const Verdict verdict = Judge(slot.type_code, boxes);
    Append(slot.line, verdict.measure ? MeasureDrive(source, index, MeasureText) : verdict.word);
  }
}

}  // namespace quorbel
