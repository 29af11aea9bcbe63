// The volumes Windows lists, with their mount paths, and the measuring of
// the folders of those without a letter. The volume calls are looked up at
// run time, so the program still starts on a system that lacks them (it then
// lists none).
#pragma once

#include "drives/folder_volumes.h"

namespace quorbel {

class Win32VolumeSource : public VolumeSource {
 public:
  std::vector<std::vector<std::string>> VolumeMountPaths() override;
  // A thread per folder; one that has not answered by the deadline is left
  // to finish on its own and frees what it holds then.
  std::vector<VolumeAnswer> MeasureFolders(const std::vector<std::string>& folders,
                                           int deadline_ms) override;
};

}  // namespace quorbel
