#include "drives/linux/linux_drive_source.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "drives/linux/mount_point_space.h"
#include "fixture_letters.h"

namespace quorbel {
namespace {

namespace fs = std::filesystem;
using linux_test::ExpectLetters;
using linux_test::FixtureRoot;

constexpr std::uint8_t kA = 0, kC = 2, kD = 3;

TEST(SaturatingMultiply, MultipliesOrSaturates) {
  using linux_drives::SaturatingMultiply;
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(SaturatingMultiply(0, kMax), 0u);
  EXPECT_EQ(SaturatingMultiply(1000, 4096), 4'096'000u);
  EXPECT_EQ(SaturatingMultiply(kMax, 1), kMax);
  EXPECT_EQ(SaturatingMultiply(std::uint64_t{1} << 32, std::uint64_t{1} << 31),
            std::uint64_t{1} << 63);
  EXPECT_EQ(SaturatingMultiply(std::uint64_t{1} << 32, std::uint64_t{1} << 32), kMax);
  EXPECT_EQ(SaturatingMultiply(kMax / 2 + 1, 2), kMax);
}

TEST(LinuxDriveSource, RealRootIsMeasuredLikeStatvfs) {
  LinuxDriveSource source("/");
  source.BeginScan();
  EXPECT_NE(source.DriveType(kC), kDriveNoRootDir);
  EXPECT_EQ(source.letters()[kC].mount_point, "/");
  ASSERT_TRUE(source.RootReachable(kC));

  struct statvfs before {};
  ASSERT_EQ(::statvfs("/", &before), 0);
  DiskSpace space;
  ASSERT_EQ(source.QueryExtended(kC, space), ExtendedQuery::kOk);
  struct statvfs after {};
  ASSERT_EQ(::statvfs("/", &after), 0);

  EXPECT_GT(space.available_bytes, 0u);
  EXPECT_GE(space.total_bytes, space.available_bytes);
  const std::uint64_t unit = before.f_frsize;
  EXPECT_EQ(space.total_bytes, std::uint64_t{before.f_blocks} * unit);
  // Other processes may write meanwhile: the figure lies between the two
  // readings taken around it, give or take a little.
  const std::uint64_t low = std::min(before.f_bavail, after.f_bavail) * unit;
  const std::uint64_t high = std::max(before.f_bavail, after.f_bavail) * unit;
  constexpr std::uint64_t kSlack = 64u << 20;
  EXPECT_GE(space.available_bytes + kSlack, low);
  EXPECT_LE(space.available_bytes, high + kSlack);
}

TEST(LinuxDriveSource, MissingMountPointIsNotReachable) {
  LinuxDriveSource source(FixtureRoot("unreachable"));
  source.BeginScan();
  ExpectLetters(source.letters(), {
                                      {'C', kDriveFixed, "/"},
                                      {'D', kDriveRemote, "/nonexistent/quorbel-fixture/gone"},
                                  });
  EXPECT_TRUE(source.RootReachable(kC));
  EXPECT_FALSE(source.RootReachable(kD));
  DiskSpace space{123, 45};
  EXPECT_EQ(source.QueryExtended(kD, space), ExtendedQuery::kFailed);
  EXPECT_EQ(space.total_bytes, 123u);
  EXPECT_EQ(space.available_bytes, 45u);
}

TEST(LinuxDriveSource, UnmountedAndFreeLettersAreNotReachable) {
  LinuxDriveSource source(FixtureRoot("laptop"));
  source.BeginScan();
  const std::uint8_t kI = 8, kJ = 9, kZ = 25;
  EXPECT_EQ(source.DriveType(kI), kDriveRemovable);  // card reader, no card
  EXPECT_EQ(source.DriveType(kJ), kDriveCdrom);      // empty DVD drive
  EXPECT_EQ(source.DriveType(kZ), kDriveNoRootDir);
  DiskSpace space;
  for (std::uint8_t index : {kA, kI, kJ, kZ}) {
    EXPECT_FALSE(source.RootReachable(index)) << int(index);
    EXPECT_EQ(source.QueryExtended(index, space), ExtendedQuery::kFailed) << int(index);
  }
}

TEST(LinuxDriveSource, OutOfRangeIndexIsNoDrive) {
  LinuxDriveSource source(FixtureRoot("laptop"));
  source.BeginScan();
  DiskSpace space;
  EXPECT_EQ(source.DriveType(DriveCount), kDriveNoRootDir);
  EXPECT_FALSE(source.RootReachable(DriveCount));
  EXPECT_EQ(source.QueryExtended(255, space), ExtendedQuery::kFailed);
}

TEST(LinuxDriveSource, LegacyQueryIsNeverAvailable) {
  LinuxDriveSource source("/");
  source.BeginScan();
  EXPECT_EQ(source.LegacySize(3), -1);
  EXPECT_EQ(source.LegacyFree(3), -1);
}

TEST(LinuxDriveSource, AllFreeBeforeTheFirstScan) {
  LinuxDriveSource source(FixtureRoot("laptop"));
  ExpectLetters(source.letters(), {});
  EXPECT_EQ(source.DriveType(kC), kDriveNoRootDir);
}

TEST(LinuxDriveSource, UnreadableMountTableGivesAllFree) {
  LinuxDriveSource source("/nonexistent/quorbel-root");
  source.BeginScan();
  ExpectLetters(source.letters(), {});
}

TEST(LinuxDriveSource, RootWithOrWithoutTrailingSlash) {
  LinuxDriveSource plain(FixtureRoot("floppies"));
  LinuxDriveSource slashed(FixtureRoot("floppies") + "/");
  plain.BeginScan();
  slashed.BeginScan();
  for (std::uint8_t index = 0; index < DriveCount; ++index) {
    EXPECT_EQ(plain.DriveType(index), slashed.DriveType(index));
    EXPECT_EQ(plain.letters()[index].mount_point, slashed.letters()[index].mount_point);
  }
  EXPECT_EQ(plain.letters()[kA].mount_point, "/media/floppy");
}

// A writable copy of a fixture, to change between scans.
class CopiedFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("quorbel_linux_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::copy(FixtureRoot("laptop"), root_,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path MountInfo() const { return root_ / "proc/self/mountinfo"; }

  fs::path root_;
};

TEST_F(CopiedFixture, EachScanReadsTheMountTableAgain) {
  LinuxDriveSource source(root_.string());
  source.BeginScan();
  EXPECT_EQ(source.letters()[8].mount_point, "");  // I: the card reader
  {
    std::ofstream out(MountInfo(), std::ios::app);
    out << "60 29 0:60 / /mnt/new\\040share rw,relatime shared:40 - cifs //srv/new rw\n";
  }
  source.BeginScan();
  EXPECT_EQ(source.DriveType(8), kDriveRemote);
  EXPECT_EQ(source.letters()[8].mount_point, "/mnt/new share");
  EXPECT_EQ(source.DriveType(9), kDriveRemovable);  // the card reader moves on
  EXPECT_EQ(source.DriveType(10), kDriveCdrom);

  fs::remove(MountInfo());
  source.BeginScan();
  ExpectLetters(source.letters(), {});
}

TEST_F(CopiedFixture, ReadsLongMountTablesWhole) {
  std::string options = "rw";
  while (options.size() < 300'000)
    options += ",lowerdir=/var/lib/docker/overlay2/l/ABCDEFGHIJKLMNOP";
  {
    std::ofstream out(MountInfo(), std::ios::trunc);
    out << "1 0 0:52 / / rw - overlay overlay " << options << "\n";
    for (int i = 0; i < 2000; ++i) out << 100 + i << " 1 0:20 / /proc rw - proc proc rw\n";
    out << "5000 1 0:53 / /mnt/last rw - tmpfs tmpfs rw\n";
  }
  LinuxDriveSource source(root_.string());
  source.BeginScan();
  EXPECT_EQ(source.DriveType(kC), kDriveFixed);
  EXPECT_EQ(source.letters()[kD].mount_point, "/mnt/last");
}

}  // namespace
}  // namespace quorbel
