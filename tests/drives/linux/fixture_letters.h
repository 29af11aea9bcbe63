// Helpers shared by the Linux drive tests: where the fixture trees are, and a
// table form of the 26 letters.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "drives/linux/linux_drive_source.h"
#include "support/first_letters.h"

namespace quorbel::linux_test {

inline std::string FixtureRoot(const std::string& name) {
  return std::string(QUORBEL_LINUX_FIXTURES) + "/" + name;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One row of an expectation table; every letter not in the table must be
// free (type 1, no mount point). A later row for the same letter wins.
struct ExpectedDrive {
  char letter;
  DriveTypeCode type;
  std::string mount_point;
};

inline void ExpectLetters(const LinuxDriveLetters& letters,
                          const std::vector<ExpectedDrive>& table) {
  LinuxDriveLetters expected{};
  for (const auto& row : table) {
    const int index = row.letter - 'A';
    ASSERT_GE(index, 0);
    ASSERT_LT(index, DriveCount);
    expected[index].type = row.type;
    expected[index].mount_point = row.mount_point;
  }
  for (int index = 0; index < DriveCount; ++index) {
    SCOPED_TRACE(std::string("drive ") + static_cast<char>('A' + index) + ":");
    EXPECT_EQ(letters[index].type, expected[index].type);
    EXPECT_EQ(letters[index].mount_point, expected[index].mount_point);
  }
}

// Every fixture case: the directories beside make_sysfs.sh, sorted.
inline std::vector<std::string> FixtureNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(QUORBEL_LINUX_FIXTURES)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The letters of one fixture case, as testing::FirstLetters gives them.
inline LinuxDriveLetters FixtureLetters(const std::string& name) {
  const std::string root = FixtureRoot(name);
  return testing::FirstLetters(ReadFile(root + "/proc/self/mountinfo"), root + "/sys");
}

}  // namespace quorbel::linux_test
