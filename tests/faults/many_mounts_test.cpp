// Machines with thousands of mounts (container hosts, automounters, snaps):
// the letters stop at Z, the right mounts get them, and the scan ends. How
// the time grows with the table is measured in bench/, not here.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "drives/linux/linux_drive_source.h"
#include "drives/scan.h"
#include "drives/scan_in_turn.h"
#include "support/first_letters.h"
#include "support/run_letters.h"
#include "support/scratch_dir.h"

namespace quorbel {
namespace {

using testing::ScanInTurn;
using testing::ScratchDir;
using testing::WriteBytes;

constexpr int kMounts = 10'000;
// Mount points that exist on no machine, so that nothing real is measured.
const std::string kNowhere = "/nonexistent/quorbel-faults/";

struct MountTable {
  std::string text;
  std::vector<std::string> lettered;  // the mount points that should get D: onwards
};

std::string Line(int id, int parent, int minor, const char* root, const std::string& point,
                 const char* type, const char* source) {
  char line[512];
  std::snprintf(line, sizeof line, "%d %d 0:%d %s %s rw,relatime shared:%d - %s %s rw\n", id,
                parent, minor, root, point.c_str(), id, type, source);
  return line;
}

// The root, then kMounts more in a repeating pattern: a data disk that earns
// a letter, a bind of part of it, a second mount of the same filesystem, a
// system mount, and a mount that another is stacked on.
MountTable ManyMounts() {
  MountTable table;
  table.text = Line(1, 0, 1, "/", "/", "ext4", "/dev/sda1");
  int id = 2;
  int data = 0;
  while (id <= kMounts) {
    const int minor = 100 + id;
    const std::string point = kNowhere + "data" + std::to_string(data++);
    table.lettered.push_back(point);
    table.text += Line(id++, 1, minor, "/", point, "xfs", "/dev/mapper/vg-data");
    table.text += Line(id++, 1, minor, "/sub", point + "-part", "xfs", "/dev/mapper/vg-data");
    table.text += Line(id++, 1, minor, "/", point + "-again", "xfs", "/dev/mapper/vg-data");
    table.text += Line(id, 1, 50'000 + id, "/", "/proc/fs" + std::to_string(id), "proc", "proc");
    ++id;
    const std::string stacked = kNowhere + "stacked" + std::to_string(id);
    table.text += Line(id, 1, 60'000 + id, "/", stacked, "ext4", "/dev/sdb1");
    table.text += Line(id + 1, id, 60'001 + id, "/", stacked, "tmpfs", "tmpfs");
    table.lettered.push_back(stacked);
    id += 2;
  }
  return table;
}

TEST(ManyMountsTest, TenThousandMountsFillTheLettersUpToZ) {
  const MountTable table = ManyMounts();
  ScratchDir sys;
  const LinuxDriveLetters letters = testing::FirstLetters(table.text, sys.path().string());
  EXPECT_EQ(letters[2].mount_point, "/");
  for (std::uint8_t index = 3; index < DriveCount; ++index) {
    EXPECT_EQ(letters[index].mount_point, table.lettered[index - 3u])
        << static_cast<char>('A' + index) << ":";
  }
  // The uppermost of two stacked mounts is the one a user sees there.
  EXPECT_EQ(letters[4].type, kDriveRamDisk);
  EXPECT_EQ(letters[3].type, kDriveFixed);
}

TEST(ManyMountsTest, TenThousandMountsStackedOnOnePointGiveOneLetter) {
  std::string text = Line(1, 0, 1, "/", "/", "ext4", "/dev/sda1");
  for (int id = 2; id <= kMounts; ++id) {
    text += Line(id, id - 1, 100 + id, "/", kNowhere + "tower", "ext4", "/dev/sdc1");
  }
  ScratchDir sys;
  const LinuxDriveLetters letters = testing::FirstLetters(text, sys.path().string());
  EXPECT_EQ(letters[3].mount_point, kNowhere + "tower");
  EXPECT_EQ(letters[4].mount_point, "");
  EXPECT_EQ(letters[4].type, kDriveNoRootDir);
}

TEST(ManyMountsTest, ScanOverTenThousandMountsCompletesWithEveryLetterOnItsLine) {
  ScratchDir root;
  std::filesystem::create_directories(root.path() / "proc/self");
  std::filesystem::create_directories(root.path() / "sys");
  WriteBytes(root.File("proc/self/mountinfo"), ManyMounts().text);
  testing::RunLettersSource source(root.path().string());
  DriveTable table;
  ScanInTurn(source, DriveBoxes{true, true, true, true, true}, table);
  for (std::uint8_t index = 0; index < DriveCount; ++index) {
    const std::string line = table.slots[index].line.data();
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, " %c:  ", 'A' + index);
    EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
    // The fixture's mount points do not exist here: D: onwards cannot be read.
    if (index >= 3) {
      EXPECT_EQ(line, std::string(prefix) + "Disk Read Error");
    }
  }
}

}  // namespace
}  // namespace quorbel
