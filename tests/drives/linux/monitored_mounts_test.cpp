// Which filesystems a monitoring check covers, from a mount table alone.
#include "drives/linux/monitored_mounts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorbel::linux_drives {
namespace {

// A machine's table: the root, system mounts, a snap, a container's
// overlay, a share, a bind of part of the root, a tmpfs stacked over
// another, the same disk mounted twice, and 30 small RAM disks.
std::string Table() {
  std::string text =
      "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "22 21 0:5 / /proc rw - proc proc rw\n"
      "23 21 0:6 / /sys rw - sysfs sysfs rw\n"
      "24 21 0:7 / /run rw - tmpfs tmpfs rw\n"
      "25 21 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
      "26 21 0:30 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n"
      "27 21 0:31 / /mnt/share rw - nfs4 server:/export rw\n"
      "28 21 8:1 /srv/part /mnt/part rw - ext4 /dev/sda1 rw\n"
      "29 21 0:32 / /mnt/stack rw - tmpfs tmpfs rw\n"
      "30 29 0:33 / /mnt/stack rw - tmpfs tmpfs rw\n"
      "31 21 8:17 / /data rw - xfs /dev/sdb1 rw\n"
      "32 21 8:17 / /data-again rw - xfs /dev/sdb1 rw\n"
      "33 21 0:34 / /misc rw - autofs systemd-1 rw\n";
  for (int i = 1; i <= 30; ++i) {
    text += std::to_string(100 + i) + " 21 0:" + std::to_string(100 + i) + " / /many/m" +
            std::to_string(i) + " rw - tmpfs tmpfs rw\n";
  }
  return text;
}

std::vector<std::string> Names(const std::vector<MonitoredMount>& mounts) {
  std::vector<std::string> names;
  for (const MonitoredMount& mount : mounts) names.push_back(mount.name);
  return names;
}

std::vector<std::string> Chosen(const MountChoice& choice) {
  RememberedSysBlock sys("/nonexistent-sys");
  return Names(ChooseMounts(Table(), sys, choice));
}

TEST(ChooseMounts, CoversTheDrivesOnceEachWithNoLimitOnTheirNumber) {
  std::vector<std::string> expected{"/", "/mnt/share", "/mnt/stack", "/data"};
  for (int i = 1; i <= 30; ++i) expected.push_back("/many/m" + std::to_string(i));
  EXPECT_EQ(Chosen({}), expected);
}

TEST(ChooseMounts, TypesAndPatternsAddAndLeaveOut) {
  const struct {
    MountChoice choice;
    std::vector<std::string> expected;
  } cases[] = {
      {{{}, {}, {"tmpfs", "nfs4"}, {}}, {"/", "/data"}},
      {{{}, {"squashfs", "autofs"}, {"tmpfs"}, {}},
       {"/", "/snap/core/1", "/mnt/share", "/data", "/misc"}},
      {{{}, {}, {}, {"/many/*", "/mnt/*"}}, {"/", "/data"}},
      {{{}, {}, {}, {"/many/m1?", "/many/m2*", "/many/m3*", "/mnt/*"}},
       {"/", "/data", "/many/m1", "/many/m4", "/many/m5", "/many/m6", "/many/m7", "/many/m8",
        "/many/m9"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Chosen(c.choice), c.expected);
}

TEST(ChooseMounts, PathsAreTakenAsGivenAndOneNotMountedIsSaidSo) {
  MountChoice choice;
  choice.paths = {"/data-again/", "/mnt/share", "/data/sub", "/proc", "/mnt/stack"};
  RememberedSysBlock sys("/nonexistent-sys");
  const auto mounts = ChooseMounts(Table(), sys, choice);
  ASSERT_EQ(Names(mounts), (std::vector<std::string>{"/data-again", "/mnt/share", "/data/sub",
                                                     "/proc", "/mnt/stack"}));
  EXPECT_TRUE(mounts[0].mounted);
  EXPECT_TRUE(mounts[1].mounted);
  EXPECT_TRUE(mounts[1].may_hang);  // a share: measured in a child
  EXPECT_EQ(mounts[1].type, kDriveRemote);
  EXPECT_FALSE(mounts[2].mounted);  // under /data, but not a mount point
  EXPECT_TRUE(mounts[3].mounted);
  EXPECT_EQ(mounts[4].mount_id, 30u);  // the mount on top, not the one it hides
  // An excluded path is left out even when named.
  choice.exclude_types = {"nfs4"};
  EXPECT_EQ(Names(ChooseMounts(Table(), sys, choice)),
            (std::vector<std::string>{"/data-again", "/data/sub", "/proc", "/mnt/stack"}));
}

}  // namespace
}  // namespace quorbel::linux_drives
