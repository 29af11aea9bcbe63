/*
 * Checks how paths and block devices are looked up in a sysfs tree, using fixture trees and a
 * scratch directory in place of the real /sys. Path resolution follows symlinks by hand and yields
 * paths relative to the given root, or nothing. SysBlock is then asked for devices by number, by
 * name or through a mount entry, and for each disk's name, flags and holders.
 */
#include "drives/linux/sysfs_block.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixture_letters.h"
#include "support/scratch_dir.h"

namespace quorbel::linux_drives {
namespace {

using linux_test::FixtureRoot;

// Relative to the sys root with no leading slash, the form in which ResolveInsideSys and disk_path
// give their results.
constexpr char kStickDir[] =
    "devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb";

TEST(ResolveInsideSys, FollowsRelativeLinksFromTheLinksDirectory) {
  const std::string sys = FixtureRoot("laptop") + "/sys";
  EXPECT_EQ(ResolveInsideSys(sys, "dev/block/8:17"), std::string(kStickDir) + "/sdb1");
  EXPECT_EQ(ResolveInsideSys(sys, "block/sdb"), std::string(kStickDir));
  EXPECT_EQ(ResolveInsideSys(sys, "class/block/sdb1/"), std::string(kStickDir) + "/sdb1");
  EXPECT_EQ(ResolveInsideSys(sys, "block/sdb/sdb1/partition"),
            std::string(kStickDir) + "/sdb1/partition");
  EXPECT_EQ(ResolveInsideSys(sys, "block/../block/./sdb"), std::string(kStickDir));
}

// A missing entry and a missing root both give an empty result, so callers need no separate check
// that the tree exists.
TEST(ResolveInsideSys, MissingPathsGiveNothing) {
  const std::string sys = FixtureRoot("laptop") + "/sys";
  EXPECT_FALSE(ResolveInsideSys(sys, "dev/block/8:99"));
  EXPECT_FALSE(ResolveInsideSys(sys, "class/block/nonexistent"));
  EXPECT_FALSE(ResolveInsideSys("/nonexistent/quorbel/sys", "block/sda"));
}

class ResolveInsideSysLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "sys/devices/virtual/block/loop0");
    std::filesystem::create_directories(dir_ / "sys/block");
  }
  std::string Sys() const { return (dir_ / "sys").string(); }

  // Must stay declared before dir_, whose initializer reads it; members are initialized in
  // declaration order.
  quorbel::testing::ScratchDir scratch_;
  std::filesystem::path dir_ = scratch_.path();
};

// The links point at each other, so the lookup has to give up by itself instead of following them
// forever.
TEST_F(ResolveInsideSysLinks, LinkLoopsGiveNothing) {
  std::filesystem::create_symlink("b", dir_ / "sys/block/a");
  std::filesystem::create_symlink("a", dir_ / "sys/block/b");
  EXPECT_FALSE(ResolveInsideSys(Sys(), "block/a"));
}

// The link sits in sys/block, so its first ".." reaches the root and the other five have nowhere
// to go. They must stay at the root, or the lookup would leave the scratch tree.
TEST_F(ResolveInsideSysLinks, DotDotStopsAtTheSysRoot) {
  std::filesystem::create_symlink("../../../../../../devices/virtual/block/loop0",
                                  dir_ / "sys/block/loop0");
  EXPECT_EQ(ResolveInsideSys(Sys(), "block/loop0"), "devices/virtual/block/loop0");
}

// A target starting with /sys is mapped onto the root passed in, not the host's own /sys. Any
// other absolute target, such as /etc, gives nothing even though it may exist on the host.
TEST_F(ResolveInsideSysLinks, AbsoluteTargetsInsideSysAreTakenUnderTheRoot) {
  std::filesystem::create_symlink("/sys/devices/virtual/block/loop0", dir_ / "sys/block/loop0");
  std::filesystem::create_symlink("/etc", dir_ / "sys/block/escape");
  EXPECT_EQ(ResolveInsideSys(Sys(), "block/loop0"), "devices/virtual/block/loop0");
  EXPECT_FALSE(ResolveInsideSys(Sys(), "block/escape"));
}

TEST(SysBlock, FindsAPartitionAndItsDiskByNumber) {
  const SysBlock sys(FixtureRoot("laptop") + "/sys");
  const auto stick = sys.ByDevNumber({8, 17});
  ASSERT_TRUE(stick);
  EXPECT_EQ(stick->name, "sdb1");
  EXPECT_EQ(stick->disk, "sdb");
  EXPECT_EQ(stick->disk_path, kStickDir);
  EXPECT_TRUE(stick->removable);
  EXPECT_TRUE(stick->usb);

  const auto root = sys.ByDevNumber({259, 2});
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name, "nvme0n1p2");
  EXPECT_EQ(root->disk, "nvme0n1");
  EXPECT_FALSE(root->removable);
  EXPECT_FALSE(root->usb);

  const auto dvd = sys.ByDevNumber({11, 0});
  ASSERT_TRUE(dvd);
  EXPECT_EQ(dvd->name, "sr0");
  // A device that is a whole disk names itself as its disk, unlike sdb1 above, which names sdb.
  EXPECT_EQ(dvd->disk, "sr0");
  EXPECT_TRUE(dvd->removable);

  EXPECT_FALSE(sys.ByDevNumber({0, 38}));
  EXPECT_FALSE(sys.ByDevNumber({8, 99}));
}

TEST(SysBlock, FindsADeviceByName) {
  const SysBlock sys(FixtureRoot("laptop") + "/sys");
  const auto home = sys.ByName("nvme0n1p3");
  ASSERT_TRUE(home);
  EXPECT_EQ(home->disk, "nvme0n1");
  // A name with a slash, a dot-dot or an empty name finds no device, so a name can't be used to
  // walk to another directory.
  EXPECT_FALSE(sys.ByName("mapper/cryptroot"));
  EXPECT_FALSE(sys.ByName(".."));
  EXPECT_FALSE(sys.ByName(""));
}

// No device is found under 0:45, so the lookup takes sdc1 from the source and arrives at its disk,
// sdc. The share's source isn't a /dev path, so both ways fail and the result is empty.
TEST(SysBlock, ForMountFallsBackToTheDevName) {
  const SysBlock sys(FixtureRoot("bind_mounts") + "/sys");
  MountEntry btrfs;
  btrfs.dev = {0, 45};  // btrfs shows an anonymous device number
  btrfs.source = "/dev/sdc1";
  const auto device = sys.ForMount(btrfs);
  ASSERT_TRUE(device);
  EXPECT_EQ(device->disk, "sdc");

  MountEntry nfs;
  nfs.dev = {0, 50};
  nfs.source = "server:/export";
  EXPECT_FALSE(sys.ForMount(nfs));
}

// Only whole disks are listed: sdb appears but its partition sdb1 does not. A missing tree gives
// an empty list.
TEST(SysBlock, ListsDisksSortedByName) {
  const SysBlock sys(FixtureRoot("laptop") + "/sys");
  EXPECT_EQ(sys.DiskNames(),
            (std::vector<std::string>{"loop0", "loop1", "nvme0n1", "sdb", "sdc", "sr0", "zram0"}));
  EXPECT_TRUE(SysBlock("/nonexistent/quorbel/sys").DiskNames().empty());
}

TEST(SysBlock, SeesHoldersOnTheDiskOrItsPartitions) {
  const SysBlock sys(FixtureRoot("fs_kinds") + "/sys");
  const auto held_stick = sys.Disk("sdc");
  ASSERT_TRUE(held_stick);
  EXPECT_TRUE(sys.HasHolders(*held_stick));
  const auto free_stick = sys.Disk("sdd");
  ASSERT_TRUE(free_stick);
  EXPECT_FALSE(sys.HasHolders(*free_stick));
}

}  // namespace
}  // namespace quorbel::linux_drives
