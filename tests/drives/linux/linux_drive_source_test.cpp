/*
 * Checks the drive source against three kinds of root: the real "/", read-only fixture trees, and
 * a writable copy of one fixture altered between scans. A source works from the mount table read
 * by its last BeginScan, so a test scans first and then asks for letters, types, reachability and
 * space. Tests that really mount need root, run in a forked child with its own mount namespace,
 * and send their verdict back through a pipe. How often the source rebuilds its view of the drives
 * is counted through the complaints its letter memory receives.
 */
#include "drives/linux/linux_drive_source.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "drives/linux/child_measurement.h"
#include "drives/linux/mount_point_space.h"
#include "fixture_letters.h"
#include "support/run_letters.h"
#include "support/scratch_dir.h"

namespace quorbel {
namespace {

namespace fs = std::filesystem;
using linux_test::ExpectedDrive;
using linux_test::ExpectLetters;
using linux_test::FixtureRoot;

// Letters are indexed from A: as 0, so C: is 2 and Z: is 25; the same index serves letters() and
// the queries.
constexpr std::uint8_t kA = 0, kC = 2, kD = 3;

TEST(SaturatingMultiply, MultipliesOrSaturates) {
  using linux_drives::SaturatingMultiply;
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(SaturatingMultiply(0, kMax), 0u);
  EXPECT_EQ(SaturatingMultiply(1000, 4096), 4'096'000u);
  EXPECT_EQ(SaturatingMultiply(kMax, 1), kMax);
  // 2^32 times 2^31 is 2^63, which still fits in 64 bits and must come out exact.
  EXPECT_EQ(SaturatingMultiply(std::uint64_t{1} << 32, std::uint64_t{1} << 31),
            std::uint64_t{1} << 63);
  // 2^64 is one more than the largest value; plain unsigned multiplication would wrap it to 0 and
  // show a huge disk as empty.
  EXPECT_EQ(SaturatingMultiply(std::uint64_t{1} << 32, std::uint64_t{1} << 32), kMax);
  // kMax / 2 + 1 is 2^63, so doubling it gives 2^64 again: the smallest overflow possible with a
  // factor of 2.
  EXPECT_EQ(SaturatingMultiply(kMax / 2 + 1, 2), kMax);
}

TEST(LinuxDriveSource, RealRootIsMeasuredLikeStatvfs) {
  testing::RunLettersSource source("/");
  source.BeginScan();
  EXPECT_NE(source.DriveType(kC), kDriveNoRootDir);
  EXPECT_EQ(source.letters()[kC].mount_point, "/");
  ASSERT_TRUE(source.RootReachable(kC));

  // The word struct is required here, because the function statvfs hides the type of the same
  // name.
  struct statvfs before {};
  ASSERT_EQ(::statvfs("/", &before), 0);
  DiskSpace space;
  ASSERT_EQ(source.QueryExtended(kC, space), ExtendedQuery::kOk);
  struct statvfs after {};
  ASSERT_EQ(::statvfs("/", &after), 0);

  // This needs a machine whose root filesystem still has space for unprivileged users.
  EXPECT_GT(space.available_bytes, 0u);
  EXPECT_GE(space.total_bytes, space.available_bytes);
  // f_blocks and f_bavail are counted in units of f_frsize, not of f_bsize, and the two may
  // differ.
  const std::uint64_t unit = before.f_frsize;
  EXPECT_EQ(space.total_bytes, std::uint64_t{before.f_blocks} * unit);
  // Other processes may write meanwhile: the figure lies between the two
  // readings taken around it, give or take a little.
  const std::uint64_t low = std::min(before.f_bavail, after.f_bavail) * unit;
  const std::uint64_t high = std::max(before.f_bavail, after.f_bavail) * unit;
  // 64 MiB, or 67,108,864 bytes.
  constexpr std::uint64_t kSlack = 64u << 20;
  // The slack is added to the measured figure instead of being taken from low: these are unsigned,
  // and with less than 64 MiB available the subtraction would wrap to a huge bound.
  EXPECT_GE(space.available_bytes + kSlack, low);
  EXPECT_LE(space.available_bytes, high + kSlack);
}

TEST(LinuxDriveSource, MissingMountPointIsNotReachable) {
  testing::RunLettersSource source(FixtureRoot("unreachable"));
  source.BeginScan();
  // D: gets its letter and type from the table alone; that its directory does not exist shows only
  // when the drive is asked for.
  ExpectLetters(source.letters(), {
                                      {'C', kDriveFixed, "/"},
                                      {'D', kDriveRemote, "/nonexistent/quorbel-fixture/gone"},
                                  });
  EXPECT_TRUE(source.RootReachable(kC));
  EXPECT_FALSE(source.RootReachable(kD));
  // Recognisable figures, so that the checks below prove a failed query leaves the caller's
  // DiskSpace as it was.
  DiskSpace space{123, 45};
  EXPECT_EQ(source.QueryExtended(kD, space), ExtendedQuery::kFailed);
  EXPECT_EQ(space.total_bytes, 123u);
  EXPECT_EQ(space.available_bytes, 45u);
}

TEST(LinuxDriveSource, ReachabilityAnswerServesOnlyItsOwnLetter) {
  testing::RunLettersSource source(FixtureRoot("unreachable"));
  source.BeginScan();
  ASSERT_TRUE(source.RootReachable(kC));
  DiskSpace space{123, 45};
  // D: is queried without a RootReachable of its own, straight after C: was found reachable. An
  // answer kept from C: and handed out regardless of the letter would return kOk with the figures
  // of "/".
  EXPECT_EQ(source.QueryExtended(kD, space), ExtendedQuery::kFailed);
  EXPECT_EQ(space.total_bytes, 123u);
  EXPECT_EQ(space.available_bytes, 45u);
  // Still answered for C: by a query of its own.
  EXPECT_EQ(source.QueryExtended(kC, space), ExtendedQuery::kOk);
  EXPECT_GT(space.total_bytes, 0u);
}

TEST(LinuxDriveSource, UnmountedAndFreeLettersAreNotReachable) {
  testing::RunLettersSource source(FixtureRoot("laptop"));
  source.BeginScan();
  const std::uint8_t kI = 8, kJ = 9, kZ = 25;
  EXPECT_EQ(source.DriveType(kI), kDriveRemovable);  // card reader, no card
  EXPECT_EQ(source.DriveType(kJ), kDriveCdrom);      // empty DVD drive
  EXPECT_EQ(source.DriveType(kZ), kDriveNoRootDir);
  DiskSpace space;
  // Two kinds of letter must fail alike: A: and Z:, which are free, and I: and J:, which have a
  // known type but nothing mounted.
  for (std::uint8_t index : {kA, kI, kJ, kZ}) {
    // The cast makes the message show a number; a std::uint8_t would be streamed as a character.
    EXPECT_FALSE(source.RootReachable(index)) << int(index);
    EXPECT_EQ(source.QueryExtended(index, space), ExtendedQuery::kFailed) << int(index);
  }
}

TEST(LinuxDriveSource, OutOfRangeIndexIsNoDrive) {
  testing::RunLettersSource source(FixtureRoot("laptop"));
  source.BeginScan();
  DiskSpace space;
  // DriveCount is the first index past the last letter, and 255 below is the largest a
  // std::uint8_t can hold. Neither may reach into the table of letters.
  EXPECT_EQ(source.DriveType(DriveCount), kDriveNoRootDir);
  EXPECT_FALSE(source.RootReachable(DriveCount));
  EXPECT_EQ(source.QueryExtended(255, space), ExtendedQuery::kFailed);
}

TEST(LinuxDriveSource, LegacyQueryIsNeverAvailable) {
  testing::RunLettersSource source("/");
  source.BeginScan();
  EXPECT_EQ(source.LegacySize(3), -1);
  EXPECT_EQ(source.LegacyFree(3), -1);
}

TEST(LinuxDriveSource, AllFreeBeforeTheFirstScan) {
  testing::RunLettersSource source(FixtureRoot("laptop"));
  // An empty list expects every letter to be free.
  ExpectLetters(source.letters(), {});
  EXPECT_EQ(source.DriveType(kC), kDriveNoRootDir);
}

TEST(LinuxDriveSource, UnreadableMountTableGivesAllFree) {
  testing::RunLettersSource source("/nonexistent/quorbel-root");
  source.BeginScan();
  ExpectLetters(source.letters(), {});
}

TEST(LinuxDriveSource, RootWithOrWithoutTrailingSlash) {
  testing::RunLettersSource plain(FixtureRoot("floppies"));
  testing::RunLettersSource slashed(FixtureRoot("floppies") + "/");
  plain.BeginScan();
  slashed.BeginScan();
  for (std::uint8_t index = 0; index < DriveCount; ++index) {
    EXPECT_EQ(plain.DriveType(index), slashed.DriveType(index));
    EXPECT_EQ(plain.letters()[index].mount_point, slashed.letters()[index].mount_point);
  }
  // The loop would also pass if both sources had found nothing, so one known mount point shows
  // that the fixture was really read.
  EXPECT_EQ(plain.letters()[kA].mount_point, "/media/floppy");
}

// The outcome of a check run in a child process: passed, could not be run
// (with the reason), or failed (with what went wrong).
struct ChildOutcome {
  // The values cross the pipe as a single digit, '0' to '2', so the kinds must stay below ten and
  // both ends must agree on their order.
  enum Kind { kPassed, kSkipped, kFailed } kind = kPassed;
  std::string message;
};

// Runs check in a forked child with a mount namespace of its own, whose
// mounts propagate nowhere, so that it may mount and unmount freely.
ChildOutcome InPrivateMountNamespace(const std::function<ChildOutcome()>& check) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {ChildOutcome::kFailed, "pipe failed"};
  const pid_t child = ::fork();
  if (child < 0) return {ChildOutcome::kFailed, "fork failed"};
  if (child == 0) {
    ::close(pipe_fds[0]);
    ChildOutcome outcome;
    // unshare affects the calling process only, so the test program keeps its own mounts. A new
    // namespace inherits the propagation of the old one, and where "/" is shared, mounts made here
    // would still spread back; hence everything from "/" down is made private before the check
    // runs. A refusal of either step means the check cannot run here, not that it failed.
    if (::unshare(CLONE_NEWNS) != 0) {
      outcome = {ChildOutcome::kSkipped,
                 std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno)};
    } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      outcome = {ChildOutcome::kSkipped, std::string("making / private: ") + std::strerror(errno)};
    } else {
      outcome = check();
    }
    // The report is the digit of the kind followed by the message: a skip for "mkdtemp in /tmp"
    // travels as "1mkdtemp in /tmp".
    const std::string report = static_cast<char>('0' + outcome.kind) + outcome.message;
    // A short or failed write becomes exit status 1, which the parent reports as a failure. _exit
    // leaves out the exit handlers and the flushing of stdio buffers copied from the parent, whose
    // output would otherwise appear twice.
    const ssize_t written = ::write(pipe_fds[1], report.data(), report.size());
    ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  std::string report;
  char chunk[512];
  ssize_t got = 0;
  // End of file comes only when no write end is open, so the parent had to close its own first.
  // The pipe is drained before waitpid because a child with a report larger than the pipe holds
  // would block in write while the parent waited for it to exit.
  while ((got = ::read(pipe_fds[0], chunk, sizeof chunk)) > 0)
    report.append(chunk, static_cast<std::size_t>(got));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Testing for an empty report also guards the access to report[0] below.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty())
    return {ChildOutcome::kFailed, "the child died or said nothing"};
  return {static_cast<ChildOutcome::Kind>(report[0] - '0'), report.substr(1)};
}

// A memory holding one line every picture of the drives ignores (C: is
// always the filesystem at /), and says so: each picture the source takes
// complains of it once, which counts the pictures from outside.
class PictureCounter : public testing::RunLetterMemory {
 public:
  // The line contradicts the rule for C:, so it can never be satisfied and draws its complaint at
  // each new picture.
  PictureCounter() { testing::RunLetterMemory::Keep({{'C', "/srv/not-the-root", {}}}); }
  void Complain(const LineComplaint& complaint) override {
    // Other complaints are not counted. The match depends on the source's wording: if that
    // changes, the count stays at 0 and the tests using it fail.
    if (complaint.why.find("C: is always the filesystem mounted at /") != std::string::npos)
      ++pictures;
  }
  int pictures = 0;
};

// The letter whose mount point is point, or DriveCount.
std::uint8_t LetterOf(const LinuxDriveSource& source, const std::string& point) {
  // The point must not be empty: drives without a medium have an empty mount point too, and the
  // first of them would match.
  for (std::uint8_t index = 0; index < DriveCount; ++index) {
    if (source.letters()[index].mount_point == point) return index;
  }
  return DriveCount;
}

// On the real mount table: a scan that finds it unchanged keeps the picture,
// and the kernel's word that it changed is heard at the next scan.
TEST(LinuxDriveSource, MountsAndUnmountsAreSeenAtTheNextScan) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  const ChildOutcome outcome = InPrivateMountNamespace([]() -> ChildOutcome {
    std::string failures;
    // Failures are gathered as text because a gtest failure recorded in the forked child would be
    // lost with the child's memory.
    auto expect = [&](bool holds, const char* what) {
      if (!holds) failures += std::string(what) + "; ";
    };
    // mkdtemp writes the name it chose over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dir_template[] = "/tmp/quorbel_mount_XXXXXX";
    if (::mkdtemp(dir_template) == nullptr) return {ChildOutcome::kSkipped, "mkdtemp in /tmp"};
    const std::string dir = dir_template;

    PictureCounter pictures;
    LinuxDriveSource source("/", pictures);
    source.BeginScan();
    source.BeginScan();
    expect(pictures.pictures == 1, "picture taken again with nothing changed");
    expect(LetterOf(source, dir) == DriveCount, "letter before the mount");
    // With the last letter taken, the new mount might get none, and the checks below would fail
    // for a reason that is not the source's.
    if (source.DriveType(DriveCount - 1) != kDriveNoRootDir) {
      ::rmdir(dir.c_str());
      return {ChildOutcome::kSkipped, "every letter up to Z: is taken here"};
    }

    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=1m") != 0) {
      ::rmdir(dir.c_str());
      return {ChildOutcome::kSkipped, std::string("mounting tmpfs: ") + std::strerror(errno)};
    }
    source.BeginScan();
    expect(pictures.pictures == 2, "no new picture after the mount");
    const std::uint8_t index = LetterOf(source, dir);
    expect(index < DriveCount, "no letter for the new mount");
    // LetterOf returns DriveCount when it finds nothing, which is no index to query.
    if (index < DriveCount) {
      expect(source.DriveType(index) == kDriveRamDisk, "tmpfs is not a RAM disk");
      DiskSpace space;
      expect(source.RootReachable(index), "new mount not reachable");
      expect(source.QueryExtended(index, space) == ExtendedQuery::kOk, "new mount not measured");
      // size=1m gives the tmpfs 1,048,576 bytes, so the total can be compared exactly.
      expect(space.total_bytes == 1u << 20, "size of the 1 MiB tmpfs");
    }

    const bool unmounted = ::umount(dir.c_str()) == 0;
    expect(unmounted, "umount");
    source.BeginScan();
    expect(pictures.pictures == 3, "no new picture after the unmount");
    expect(LetterOf(source, dir) == DriveCount, "letter left after the unmount");
    // A directory that is still a mount point cannot be removed.
    if (unmounted) ::rmdir(dir.c_str());
    return {failures.empty() ? ChildOutcome::kPassed : ChildOutcome::kFailed, failures};
  });
  // GTEST_SKIP returns from the function it stands in, so the child's skip is repeated here, in
  // the body of the test.
  if (outcome.kind == ChildOutcome::kSkipped) GTEST_SKIP() << outcome.message;
  EXPECT_EQ(outcome.kind, ChildOutcome::kPassed) << outcome.message;
}

// What one letter said when measured: on the spot as the source measures,
// and in a child as a drive that may hang is measured.
struct MeasuredTwice {
  bool reachable = false;
  DiskSpace space;
  // Stays false when the child could not be started, gave no answer, or answered with anything but
  // kMeasured.
  bool child_readable = false;
  DiskSpace child_space;
};

MeasuredTwice MeasureBothWays(LinuxDriveSource& source, std::uint8_t index) {
  MeasuredTwice result;
  // QueryExtended is asked only after RootReachable has said yes, and both must succeed for the
  // figures to count.
  result.reachable = source.RootReachable(index) &&
                     source.QueryExtended(index, result.space) == ExtendedQuery::kOk;
  auto child = linux_drives::ChildMeasurement::Start(source.Listed(index),
                                                     &linux_drives::ReadMountPoint, {});
  if (child) {
    // Waits at most 5 s for the answer. The result of poll is not looked at, since ReadAnswer
    // yields nothing when there is no report.
    pollfd ready{child->answer_fd(), POLLIN, 0};
    ::poll(&ready, 1, 5000);
    if (const auto report = child->ReadAnswer()) {
      result.child_readable = report->outcome == linux_drives::MountOutcome::kMeasured;
      result.child_space = report->space;
    }
    // Gives the child at least half a second, 500 looks 1 ms apart, to end and be reaped.
    for (int attempt = 0; attempt < 500 && !child->TryReap(); ++attempt) ::usleep(1000);
  }
  return result;
}

// The mount table is read, then the mount changes before the letter is
// measured. Asked by its path, the filesystem beneath (here a 1 MiB tmpfs)
// would answer with its own figures under the letter of the mount that has
// gone. The letter must say "unreadable" instead, or, where a new mount
// took the old one's place and ID, carry that mount's figures: never those
// of the filesystem beneath.
TEST(LinuxDriveSource, MountChangedAfterTheTableWasReadIsNeverMeasuredThroughAnother) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  enum class Change { kNone, kUnmount, kCover, kReplace };
  struct ChangeCase {
    const char* name;
    Change change;
    // The size the letter must show (both ways), or 0 for unreadable. A
    // mount made anew may get the ID of the one it replaced (the kernel
    // gives out the lowest free), and is then that mount to the program:
    // either answer will do, so long as it is never the filesystem beneath.
    std::uint64_t total_bytes;
    bool unreadable_will_do;
  };
  // Three sizes tell which filesystem answered: 1 MiB is the one beneath, 2 MiB the mount listed
  // in the table, 3 MiB the one made after the scan.
  constexpr std::uint64_t kMiB = 1u << 20;
  // For the covered case the 3 MiB figure is not accepted: the old mount still exists under the
  // new one and holds its ID, so the new one cannot have been given it.
  const ChangeCase cases[] = {
      {"unchanged", Change::kNone, 2 * kMiB, false},
      {"unmounted", Change::kUnmount, 0, true},
      {"covered by a new mount", Change::kCover, 0, true},
      {"unmounted and mounted anew", Change::kReplace, 3 * kMiB, true},
  };
  for (const ChangeCase& row : cases) {
    SCOPED_TRACE(row.name);
    const ChildOutcome outcome = InPrivateMountNamespace([&row]() -> ChildOutcome {
      std::string failures;
      auto expect = [&](bool holds, const std::string& what) {
        if (!holds) failures += what + "; ";
      };
      char dir_template[] = "/tmp/quorbel_flap_XXXXXX";
      if (::mkdtemp(dir_template) == nullptr) return {ChildOutcome::kSkipped, "mkdtemp in /tmp"};
      const std::string parent = dir_template;
      const std::string flap = parent + "/flap";
      // The second tmpfs sits on a directory inside the first, so that unmounting it uncovers a
      // filesystem that would gladly answer. The clean-up detaches the parent with MNT_DETACH,
      // which takes the inner mount along; a plain umount would be refused while that is there.
      if (::mount("tmpfs", parent.c_str(), "tmpfs", 0, "size=1m") != 0 ||
          ::mkdir(flap.c_str(), 0700) != 0 ||
          ::mount("tmpfs", flap.c_str(), "tmpfs", 0, "size=2m") != 0) {
        ::umount2(parent.c_str(), MNT_DETACH);
        ::rmdir(parent.c_str());
        return {ChildOutcome::kSkipped, std::string("mounting tmpfs: ") + std::strerror(errno)};
      }
      testing::RunLettersSource source("/");
      source.BeginScan();
      const std::uint8_t index = LetterOf(source, flap);
      if (index >= DriveCount) {
        ::umount2(parent.c_str(), MNT_DETACH);
        ::rmdir(parent.c_str());
        return {ChildOutcome::kSkipped, "no letter left for the test's mount"};
      }
      // No BeginScan follows these changes, so the source must answer from a table that is out of
      // date. kReplace passes through both steps: the 2 MiB mount goes, then the 3 MiB one takes
      // its place.
      if (row.change == Change::kUnmount || row.change == Change::kReplace) {
        expect(::umount(flap.c_str()) == 0, "umount");
      }
      if (row.change == Change::kCover || row.change == Change::kReplace) {
        expect(::mount("tmpfs", flap.c_str(), "tmpfs", 0, "size=3m") == 0, "mount anew");
      }
      const MeasuredTwice measured = MeasureBothWays(source, index);
      const struct {
        const char* how;
        bool readable;
        DiskSpace space;
      } answers[] = {{"on the spot", measured.reachable, measured.space},
                     {"in a child", measured.child_readable, measured.child_space}};
      for (const auto& answer : answers) {
        const std::string shown = std::string(answer.how) + " the letter showed " +
                                  (answer.readable ? std::to_string(answer.space.total_bytes)
                                                   : std::string("unreadable"));
        // If the unmounted row were measured through the filesystem beneath, the letter would show
        // 1048576 against an expected 0 and fail. An unreadable answer fails only in the unchanged
        // row.
        if (answer.readable) {
          expect(answer.space.total_bytes == row.total_bytes, shown);
        } else {
          expect(row.unreadable_will_do, shown);
        }
      }
      ::umount2(parent.c_str(), MNT_DETACH);
      ::rmdir(parent.c_str());
      return {failures.empty() ? ChildOutcome::kPassed : ChildOutcome::kFailed, failures};
    });
    if (outcome.kind == ChildOutcome::kSkipped) GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.kind, ChildOutcome::kPassed) << outcome.message;
  }
}

// A writable copy of a fixture, to change between scans.
class CopiedFixture : public ::testing::Test {
 protected:
  // Symbolic links are copied as links, since the fixture's entries in sys/block are links that
  // the tests read, remove and replace.
  void SetUp() override {
    fs::copy(FixtureRoot("laptop"), root_,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }

  // The path has no leading slash: appending an absolute path would discard root_ and name the
  // real mount table.
  fs::path MountInfo() const { return root_ / "proc/self/mountinfo"; }

  // Must stay declared before root_, whose initialiser uses it: members are initialised in the
  // order of their declaration.
  testing::ScratchDir scratch_;
  fs::path root_ = scratch_.path() / "root";  // copied in afresh by each test
};

TEST_F(CopiedFixture, EachScanReadsTheMountTableAgain) {
  testing::RunLettersSource source(root_.string());
  source.BeginScan();
  EXPECT_EQ(source.letters()[8].mount_point, "");  // I: the card reader
  {
    // The block closes the stream, so the new line is in the file before the next scan reads it.
    std::ofstream out(MountInfo(), std::ios::app);
    // Mount tables write a space in a path as the octal escape \040; the source must turn it back,
    // as the expected "/mnt/new share" shows.
    out << "60 29 0:60 / /mnt/new\\040share rw,relatime shared:40 - cifs //srv/new rw\n";
  }
  source.BeginScan();
  EXPECT_EQ(source.DriveType(10), kDriveRemote);  // K:, the first letter free
  EXPECT_EQ(source.letters()[10].mount_point, "/mnt/new share");
  EXPECT_EQ(source.DriveType(8), kDriveRemovable);  // the card reader stays I:
  EXPECT_EQ(source.DriveType(9), kDriveCdrom);

  // Without a table even the drives that had no mount point lose their letters.
  fs::remove(MountInfo());
  source.BeginScan();
  ExpectLetters(source.letters(), {});
}

// The letters of the unaltered laptop fixture, to which the cases below add their differences.
const std::vector<ExpectedDrive> kLaptopLetters = {
    {'C', kDriveFixed, "/"},         {'D', kDriveFixed, "/home"},
    {'E', kDriveFixed, "/boot/efi"}, {'F', kDriveRamDisk, "/mnt/scratch"},
    {'G', kDriveRemote, "/mnt/nas"}, {'H', kDriveRemovable, "/media/u/STICK"},
    {'I', kDriveRemovable, ""},  // the card reader, no card
    {'J', kDriveCdrom, ""},
};

// Rows are appended, not replaced: for a letter that occurs twice, such as F: first as a RAM disk
// and then as kDriveNoRootDir, the callers count on the later row deciding.
std::vector<ExpectedDrive> WithLetters(std::vector<ExpectedDrive> rows,
                                       const std::vector<ExpectedDrive>& later) {
  rows.insert(rows.end(), later.begin(), later.end());
  return rows;
}

// What happens to the copy between two scans, and whether the second scan
// must take a new picture.
struct ChangeCase {
  const char* name;
  std::function<void(const fs::path& root)> change;
  // Decides whether the count after the second scan must be 2 or still 1.
  bool new_picture;
  std::vector<ExpectedDrive> letters_after;
};

TEST_F(CopiedFixture, NewPictureOnlyWhenTheTableOrTheDevicesChange) {
  const std::vector<ChangeCase> cases = {
      {"nothing", [](const fs::path&) {}, false, kLaptopLetters},
      {"the same table written again",
       [](const fs::path& root) {
         // The text has to be read before the file is opened again with trunc, which empties it.
         // The rewritten file is newer but holds the same bytes, and that must not count as a
         // change.
         const std::string text = linux_test::ReadFile(root / "proc/self/mountinfo");
         std::ofstream(root / "proc/self/mountinfo", std::ios::trunc) << text;
       },
       false, kLaptopLetters},
      {"a mount added",
       [](const fs::path& root) {
         std::ofstream(root / "proc/self/mountinfo", std::ios::app)
             << "60 29 0:60 / /mnt/new rw,relatime shared:40 - cifs //srv/new rw\n";
       },
       true, WithLetters(kLaptopLetters, {{'K', kDriveRemote, "/mnt/new"}})},
      {"a mount from the middle of the table gone",
       [](const fs::path& root) {
         const std::string text = linux_test::ReadFile(root / "proc/self/mountinfo");
         std::istringstream lines(text);
         std::ofstream out(root / "proc/self/mountinfo", std::ios::trunc);
         for (std::string line; std::getline(lines, line);) {
           // The spaces on both sides make the match cover the whole mount point field. The
           // letters after F: must not move up to fill the gap.
           if (line.find(" /mnt/scratch ") == std::string::npos) out << line << '\n';
         }
       },
       true, WithLetters(kLaptopLetters, {{'F', kDriveNoRootDir, ""}})},
      {"the card reader unplugged",
       [](const fs::path& root) { fs::remove(root / "sys/block/sdc"); }, true,
       WithLetters(kLaptopLetters, {{'I', kDriveNoRootDir, ""}})},
      {"the card reader replaced by another under its name",
       [](const fs::path& root) {
         // The new link has the same name and the same target as the old one but is a different
         // file, so comparing names and targets alone would miss the swap. rename puts it in place
         // in one step.
         const fs::path link = root / "sys/block/sdc";
         const fs::path target = fs::read_symlink(link);
         fs::create_symlink(target, root / "sys/block/sdc.new");
         fs::rename(root / "sys/block/sdc.new", link);
       },
       true, kLaptopLetters},
  };
  for (const ChangeCase& row : cases) {
    SCOPED_TRACE(row.name);
    // Each row starts from an unaltered copy. The old one must go first, as fs::copy without an
    // overwrite option fails on files that already exist.
    fs::remove_all(root_);
    fs::copy(FixtureRoot("laptop"), root_,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    PictureCounter pictures;
    LinuxDriveSource source(root_.string(), pictures);
    source.BeginScan();
    ASSERT_EQ(pictures.pictures, 1);
    row.change(root_);
    source.BeginScan();
    EXPECT_EQ(pictures.pictures, row.new_picture ? 2 : 1);
    ExpectLetters(source.letters(), row.letters_after);
  }
}

TEST_F(CopiedFixture, DrivesAreRememberedByMountPointOrStableDeviceName) {
  testing::RunLetterMemory memory;
  LinuxDriveSource source(root_.string(), memory);
  source.BeginScan();
  // C: is not among the remembered letters. Mounted drives are remembered by mount point, and the
  // two without a medium by a name of their device.
  EXPECT_EQ(memory.Recall(),
            (std::vector<RememberedLetter>{
                {'D', "/home", {}},
                {'E', "/boot/efi", {}},
                {'F', "/mnt/scratch", {}},
                {'G', "/mnt/nas", {}},
                {'H', "/media/u/STICK", {}},
                // By serial number before port; by port where that is all.
                {'I', "/dev/disk/by-id/usb-Generic-_SD_MMC_20120501030900000-0:0", {}},
                {'J', "/dev/disk/by-path/pci-0000:00:17.0-ata-2", {}},
            }));
  // Where udev keeps no links (a container), the place in sysfs.
  fs::remove_all(root_ / "dev");
  // A fresh memory, so that the names remembered above cannot decide what is written now.
  testing::RunLetterMemory bare;
  LinuxDriveSource without_udev(root_.string(), bare);
  without_udev.BeginScan();
  const auto lines = bare.Recall();
  // Seven lines for D: to J:, which makes index 6 the DVD drive at J:.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[6].drive,
            "/sys/devices/pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0/block/sr0");
}

TEST_F(CopiedFixture, ALetterPinnedMeanwhileCountsAtTheNextScan) {
  PictureCounter memory;
  LinuxDriveSource source(root_.string(), memory);
  source.BeginScan();
  source.BeginScan();
  ASSERT_EQ(memory.pictures, 1);
  // Swaps the letters of the network share and the stick while the mount table stays the same. The
  // count can reach 2 only if the line about C: that PictureCounter keeps is still in the memory.
  memory.Keep({{'G', "/media/u/STICK", {}}, {'H', "/mnt/nas", {}}});
  source.BeginScan();
  EXPECT_EQ(memory.pictures, 2);
  ExpectLetters(source.letters(),
                WithLetters(kLaptopLetters, {{'G', kDriveRemovable, "/media/u/STICK"},
                                             {'H', kDriveRemote, "/mnt/nas"}}));
  // The picture's own lines are no reason for another.
  source.BeginScan();
  EXPECT_EQ(memory.pictures, 2);
}

TEST_F(CopiedFixture, KeptAnswerDoesNotOutliveItsScan) {
  // Mount points are looked up on the running system, not below the copied root, so D: needs a
  // directory that really exists to be reachable at first.
  const fs::path here = fs::temp_directory_path();
  {
    std::ofstream out(MountInfo(), std::ios::trunc);
    out << "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        << "22 21 0:40 / " << here.string() << " rw - tmpfs tmpfs rw\n";
  }
  testing::RunLettersSource source(root_.string());
  source.BeginScan();
  ASSERT_EQ(source.letters()[kD].mount_point, here.string());
  ASSERT_TRUE(source.RootReachable(kD));
  {
    std::ofstream out(MountInfo(), std::ios::trunc);
    // Only the mount point differs from the first table; the mount ID and the device are the same.
    out << "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        << "22 21 0:40 / /nonexistent/quorbel-gone rw - tmpfs tmpfs rw\n";
  }
  source.BeginScan();
  DiskSpace space{123, 45};
  // RootReachable is left out on purpose: had the answer from the first scan survived, this query
  // would return the figures of the temporary directory.
  EXPECT_EQ(source.QueryExtended(kD, space), ExtendedQuery::kFailed);
  EXPECT_EQ(space.total_bytes, 123u);
}

TEST_F(CopiedFixture, ReadsLongMountTablesWhole) {
  std::string options = "rw";
  // The options alone make the first line at least 300,000 bytes long, so neither a line nor the
  // table may be cut at a fixed buffer size.
  while (options.size() < 300'000)
    options += ",lowerdir=/var/lib/docker/overlay2/l/ABCDEFGHIJKLMNOP";
  {
    std::ofstream out(MountInfo(), std::ios::trunc);
    out << "1 0 0:52 / / rw - overlay overlay " << options << "\n";
    // The sum is taken before the output, so the IDs run from 100 to 2099. These proc mounts must
    // take no letter, or /mnt/last would not get D:.
    for (int i = 0; i < 2000; ++i) out << 100 + i << " 1 0:20 / /proc rw - proc proc rw\n";
    out << "5000 1 0:53 / /mnt/last rw - tmpfs tmpfs rw\n";
  }
  testing::RunLettersSource source(root_.string());
  source.BeginScan();
  EXPECT_EQ(source.DriveType(kC), kDriveFixed);
  // The last line of the table can have a letter only if everything before it was read.
  EXPECT_EQ(source.letters()[kD].mount_point, "/mnt/last");
}

}  // namespace
}  // namespace quorbel
