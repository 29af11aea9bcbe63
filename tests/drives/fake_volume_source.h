// A volume source whose volumes and folders' answers are whatever a test
// says, since no system the tests run on can be made to show a volume
// mounted in a folder.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "drives/folder_volumes.h"

namespace quorbel::testing {

// Volumes and what each folder answers; a folder with no answer listed
// stays silent past the deadline. Records what it was asked.
class FakeVolumeSource : public VolumeSource {
 public:
  std::vector<std::vector<std::string>> volumes;
  std::map<std::string, VolumeAnswer> answers;
  std::vector<std::string> asked;
  int deadline_ms = 0;

  std::vector<std::vector<std::string>> VolumeMountPaths() override { return volumes; }
  std::vector<VolumeAnswer> MeasureFolders(const std::vector<std::string>& folders,
                                           int deadline) override {
    asked = folders;
    deadline_ms = deadline;
    std::vector<VolumeAnswer> got;
    for (const std::string& folder : folders) {
      const auto found = answers.find(folder);
      got.push_back(found != answers.end() ? found->second : VolumeAnswer{});
    }
    return got;
  }
};

}  // namespace quorbel::testing
