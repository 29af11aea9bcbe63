// Volumes that hold no drive letter (Windows): mounted in a folder of another
// volume, or nowhere. The window's letters never meet them; a monitoring
// check covers each one mounted in a folder, by that folder's path.
#pragma once

#include <string>
#include <vector>

#include "drives/drive_source.h"
#include "drives/drive_states.h"

namespace quorbel {

// What measuring one volume's folder gave.
struct VolumeAnswer {
  bool answered = false;  // false: nothing by the deadline
  bool measured = false;  // with figures; else failed, in reason
  DriveTypeCode type = kDriveUnknown;
  DiskSpace space;
  std::string reason;  // the system's words for the failure
};

// The system's volume calls, so a test can hand in volumes of its own.
class VolumeSource {
 public:
  virtual ~VolumeSource() = default;
  // Every volume's mount paths ("D:\\", "C:\\Data\\Archive\\"), UTF-8, one
  // list per volume; none for a volume mounted nowhere.
  virtual std::vector<std::vector<std::string>> VolumeMountPaths() = 0;
  // Every folder at once, within one deadline: one answer per folder, in
  // their order. A folder that does not answer in time is left behind and
  // must not hold the others up.
  virtual std::vector<VolumeAnswer> MeasureFolders(const std::vector<std::string>& folders,
                                                   int deadline_ms) = 0;
};

// The folder that names each volume with no letter: its first mount path,
// each volume once, in the system's order. A volume that holds a letter is
// the window's, and one mounted nowhere cannot be measured.
std::vector<std::string> LetterlessFolders(const std::vector<std::vector<std::string>>& volumes);

// The check's answer on every volume mounted in a folder only, a failure or
// silence of one in its own answer alone.
std::vector<FilesystemAnswer> FolderVolumeAnswers(VolumeSource& source, int timeout_seconds);

// The same for these folders alone, in their order.
std::vector<FilesystemAnswer> FolderAnswers(VolumeSource& source,
                                            const std::vector<std::string>& folders,
                                            int timeout_seconds);

}  // namespace quorbel
