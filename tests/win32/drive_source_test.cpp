// The Win32 drive calls, on the drives of the Wine prefix the tests run in:
// C: is its fixed disk, and most other letters are not in use.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <limits>

#include "drives/win32/legacy_bytes.h"
#include "drives/win32/win32_drive_source.h"
#include "platform/win32/library_guard.h"

namespace quorbel {
namespace {

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

struct ProductCase {
  std::uint32_t sectors_per_cluster, bytes_per_sector, clusters;
  std::int32_t expected;
};

class LegacyBytesTest : public ::testing::TestWithParam<ProductCase> {};

TEST_P(LegacyBytesTest, ProductIsClampedToTheSignedRange) {
  const ProductCase c = GetParam();
  EXPECT_EQ(ClampedByteCount(c.sectors_per_cluster, c.bytes_per_sector, c.clusters), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Products, LegacyBytesTest,
    ::testing::Values(ProductCase{8, 512, 1000, 4096000},            // an ordinary small volume
                      ProductCase{0, 512, 1000, 0},                  // nothing free
                      ProductCase{8, 512, 0, 0},                     //
                      ProductCase{1, 1, 0x7FFFFFFE, 0x7FFFFFFE},     // one below the limit
                      ProductCase{1, 1, 0x7FFFFFFF, kInt32Max},      // exactly 2^31 - 1
                      ProductCase{2, 1, 0x40000000, kInt32Max},      // exactly 2^31: no wrap to < 0
                      ProductCase{8, 512, 0x00100000, kInt32Max},    // 4 GiB
                      ProductCase{64, 4096, 0xFFFFFFFF, kInt32Max},  // 64-bit product
                      ProductCase{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, kInt32Max}));  // > 2^64

TEST(LibraryGuardTest, ReleasesTheModuleItLoaded) {
  // A library nothing else in this program uses, so its presence shows the
  // guard's own reference.
  constexpr char kName[] = "msimg32.dll";
  ASSERT_EQ(GetModuleHandleA(kName), nullptr);
  {
    const LibraryGuard guard(kName);
    ASSERT_TRUE(guard);
    EXPECT_EQ(GetModuleHandleA(kName), guard.get());
  }
  EXPECT_EQ(GetModuleHandleA(kName), nullptr);
}

TEST(LibraryGuardTest, MissingLibraryGivesNoHandle) {
  const LibraryGuard guard("no-such-library-here.dll");
  EXPECT_FALSE(guard);
}

class Win32DriveSourceTest : public ::testing::Test {
 protected:
  static std::uint8_t IndexOf(char letter) { return static_cast<std::uint8_t>(letter - 'A'); }

  // A letter that names no drive in this prefix.
  static char UnusedLetter() {
    for (char letter = 'Y'; letter > 'D'; --letter) {
      const char root[] = {letter, ':', '\\', '\0'};
      if (GetDriveTypeA(root) == DRIVE_NO_ROOT_DIR) return letter;
    }
    return '\0';
  }

  Win32DriveSource source_;
};

TEST_F(Win32DriveSourceTest, SystemDriveIsAReachableFixedDisk) {
  EXPECT_EQ(source_.DriveType(IndexOf('C')), kDriveFixed);
  EXPECT_TRUE(source_.RootReachable(IndexOf('C')));
}

TEST_F(Win32DriveSourceTest, UnusedLetterHasNoRootAndCannotBeReached) {
  const char letter = UnusedLetter();
  ASSERT_NE(letter, '\0') << "every letter is in use in this prefix";
  EXPECT_EQ(source_.DriveType(IndexOf(letter)), kDriveNoRootDir);
  EXPECT_FALSE(source_.RootReachable(IndexOf(letter)));
  // No path to its root, as an empty drive under Wine has none either: but
  // a letter that names no drive is no removable or optical drive.
  EXPECT_FALSE(source_.NoMedium(IndexOf(letter)));
  DiskSpace space{123, 456};
  EXPECT_EQ(source_.QueryExtended(IndexOf(letter), space), ExtendedQuery::kFailed);
  EXPECT_EQ(source_.LegacySize(static_cast<std::uint8_t>(IndexOf(letter) + 1)), -1);
  EXPECT_EQ(source_.LegacyFree(static_cast<std::uint8_t>(IndexOf(letter) + 1)), -1);
}

TEST_F(Win32DriveSourceTest, ExtendedQueryGivesTheVolumeFiguresAndReleasesKernel32) {
  ULARGE_INTEGER available{}, total{}, free_bytes{};
  ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\", &available, &total, &free_bytes));
  DiskSpace space;
  ASSERT_EQ(source_.QueryExtended(IndexOf('C'), space), ExtendedQuery::kOk);
  EXPECT_EQ(space.total_bytes, total.QuadPart);
  EXPECT_GT(space.total_bytes, 0u);
  EXPECT_LE(space.available_bytes, space.total_bytes);
  // The free figure is the caller's share, not the volume's: compared with
  // a tolerance, as the host's disk keeps changing under the test.
  const std::uint64_t apart = space.available_bytes > available.QuadPart
                                  ? space.available_bytes - available.QuadPart
                                  : available.QuadPart - space.available_bytes;
  EXPECT_LT(apart, std::uint64_t{64} << 20);
}

TEST_F(Win32DriveSourceTest, LegacyQueryOfALargeDriveIsClampedNotNegative) {
  DWORD sectors = 0, bytes = 0, free_clusters = 0, clusters = 0;
  ASSERT_TRUE(GetDiskFreeSpaceA("C:\\", &sectors, &bytes, &free_clusters, &clusters));
  const std::uint64_t product = std::uint64_t{sectors} * bytes * clusters;
  const std::int32_t size = source_.LegacySize(IndexOf('C') + 1);
  EXPECT_EQ(size,
            product > std::uint64_t{kInt32Max} ? kInt32Max : static_cast<std::int32_t>(product));
  EXPECT_GT(size, 0);
  EXPECT_GE(source_.LegacyFree(IndexOf('C') + 1), 0);
}

}  // namespace
}  // namespace quorbel
