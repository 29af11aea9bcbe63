// The Win32 volume calls, in the Wine prefix the tests run in: the listing
// of volumes and the measuring of folders, a folder that fails among those
// that answer.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "drives/win32/win32_volume_source.h"

namespace quorbel {
namespace {

TEST(Win32VolumeSource, ListsEveryVolumeByPathsEndingInASeparator) {
  Win32VolumeSource source;
  for (const auto& paths : source.VolumeMountPaths()) {
    for (const std::string& path : paths) {
      ASSERT_FALSE(path.empty());
      EXPECT_EQ(path.back(), '\\') << path;
    }
  }
}

TEST(Win32VolumeSource, AFolderThatFailsLeavesTheOthersTheirFigures) {
  Win32VolumeSource source;
  const std::vector<std::string> folders{"C:\\", "C:\\no such folder\\", "C:\\windows\\"};
  const std::vector<VolumeAnswer> answers = source.MeasureFolders(folders, 5000);
  ASSERT_EQ(answers.size(), folders.size());
  for (const std::size_t i : {0u, 2u}) {
    EXPECT_TRUE(answers[i].answered) << folders[i];
    EXPECT_TRUE(answers[i].measured) << folders[i] << ": " << answers[i].reason;
    EXPECT_GT(answers[i].space.total_bytes, 0u) << folders[i];
    EXPECT_LE(answers[i].space.available_bytes, answers[i].space.total_bytes) << folders[i];
  }
  // A folder of a volume answers its type only where a volume is mounted.
  EXPECT_EQ(answers[0].type, kDriveFixed);
  EXPECT_TRUE(answers[1].answered);
  EXPECT_FALSE(answers[1].measured);
  EXPECT_FALSE(answers[1].reason.empty());
}

}  // namespace
}  // namespace quorbel
