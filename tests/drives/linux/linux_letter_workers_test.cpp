// The Linux letter workers with a measurement the test holds: a child blocks
// at a FIFO in the mount point until the test lets it through, as a statfs on
// a dead share blocks until the server answers.
#include "drives/linux/linux_letter_workers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "drives/linux/mount_point_space.h"
#include "drives/scan.h"
#include "support/scratch_dir.h"

namespace quorbel {
namespace {

namespace fs = std::filesystem;

// Dies without an answer where the mount point holds a file "vanish"; waits
// at the FIFO "gate" while there is one; then measures as the program does.
// Async-signal-safe, like the program's own.
bool GatedMeasure(const char* mount_point, DiskSpace& space) {
  char path[1024];
  const std::size_t length = std::strlen(mount_point);
  if (length + 8 > sizeof path) return false;
  std::memcpy(path, mount_point, length);
  std::memcpy(path + length, "/vanish", 8);
  if (::access(path, F_OK) == 0) ::raise(SIGKILL);
  std::memcpy(path + length, "/gate", 6);
  const int gate = ::open(path, O_RDONLY);  // a FIFO opens once a writer comes
  if (gate >= 0) {
    char byte = 0;
    while (::read(gate, &byte, 1) != 0 && errno == EINTR) {
    }
    ::close(gate);
  }
  return linux_drives::StatMountPoint(mount_point, space);
}

constexpr DriveBoxes kAll{true, true, true, true, true};
constexpr DriveBoxes kHardDisksOnly{true, false, false, false, false};

using Clock = std::chrono::steady_clock;

std::int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A mount table of a root disk, two network shares and a RAM disk, whose
// mount points are directories of the test.
class Machine {
 public:
  Machine() : dir_(scratch_.path()) {
    fs::create_directories(dir_ / "proc/self");
    fs::create_directories(dir_ / "sys");
    for (const char* point : {"share1", "share2", "ram"}) fs::create_directories(dir_ / point);
    WriteMountTable(true);
  }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // D: share1 (nfs4), E: share2 (sshfs), F: ram (tmpfs), after C: "/";
  // without share1, share2 is D: and ram E:.
  void WriteMountTable(bool with_share1) {
    std::ofstream out(dir_ / "proc/self/mountinfo", std::ios::trunc);
    out << "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
    if (with_share1) out << "22 21 0:40 / " << Point("share1") << " rw - nfs4 gone:/a rw\n";
    out << "23 21 0:41 / " << Point("share2") << " rw - fuse.sshfs u@gone:/ rw\n";
    out << "24 21 0:42 / " << Point("ram") << " rw - tmpfs tmpfs rw\n";
  }

  std::string root() const { return dir_.string(); }
  std::string Point(const char* name) const { return (dir_ / name).string(); }

  void Hang(const char* point) { ASSERT_EQ(::mkfifo(Gate(point).c_str(), 0600), 0); }
  // Lets a child waiting at the gate through, and any later one too.
  void Release(const char* point) {
    const int writer = ::open(Gate(point).c_str(), O_WRONLY | O_NONBLOCK);
    ::unlink(Gate(point).c_str());
    if (writer >= 0) ::close(writer);
  }
  // Is a child waiting at the gate? Asking lets it through.
  bool SomeoneAtTheGate(const char* point) {
    const int writer = ::open(Gate(point).c_str(), O_WRONLY | O_NONBLOCK);
    if (writer < 0) return false;  // ENXIO: no reader
    ::close(writer);
    return true;
  }
  void Vanish(const char* point) { std::ofstream(dir_ / point / "vanish").put('x'); }

 private:
  std::string Gate(const char* point) const { return (dir_ / point / "gate").string(); }

  testing::ScratchDir scratch_;
  fs::path dir_;
};

class LinuxLetterWorkersTest : public ::testing::Test {
 protected:
  ~LinuxLetterWorkersTest() override {
    // The workers go first (their children are killed), then every gate.
    workers_.reset();
    for (const char* point : {"share1", "share2"}) machine_.Release(point);
  }

  // One scan; how long it took.
  std::int64_t Scan(std::int64_t deadline_ms, const DriveBoxes& boxes = kAll) {
    const auto start = Clock::now();
    ScanDrives(*workers_, boxes, table_, deadline_ms);
    return MsSince(start);
  }
  std::string Tail(char letter) const {
    return std::string(table_.slots[static_cast<std::size_t>(letter - 'A')].line.data()).substr(5);
  }
  // The total figure the program prints for a directory.
  static std::string TotalFigure(const std::string& dir) {
    DiskSpace space;
    EXPECT_TRUE(linux_drives::StatMountPoint(dir.c_str(), space));
    char text[32];
    std::snprintf(text, sizeof text, "%9.0fk", static_cast<double>(space.total_bytes / 1000));
    return text;
  }

  Machine machine_;
  LinuxDriveSource source_{machine_.root()};
  std::unique_ptr<LinuxLetterWorkers> workers_ =
      std::make_unique<LinuxLetterWorkers>(source_, &GatedMeasure);
  DriveTable table_;
};

TEST_F(LinuxLetterWorkersTest, SharesAreMeasuredInChildrenAndLocalDisksOnTheSpot) {
  Scan(10000);
  EXPECT_EQ(workers_->children_started(), 2u) << "one child for each share, none for the rest";
  for (char letter : {'D', 'E', 'F'}) {
    EXPECT_EQ(Tail(letter).substr(0, 10), TotalFigure(machine_.Point("ram"))) << letter;
  }
  EXPECT_NE(Tail('C'), kDiskReadError);
  EXPECT_EQ(table_.slots['D' - 'A'].type_code, kDriveRemote);
}

TEST_F(LinuxLetterWorkersTest, SharesWithTheirBoxClearStartNoChild) {
  machine_.Hang("share1");
  Scan(10000, kHardDisksOnly);
  EXPECT_EQ(workers_->children_started(), 0u);
  EXPECT_EQ(Tail('D'), "Remote(network)");
  EXPECT_NE(Tail('F'), kDiskReadError);
}

TEST_F(LinuxLetterWorkersTest, TwoHungSharesCostOneDeadline) {
  machine_.Hang("share1");
  machine_.Hang("share2");
  constexpr std::int64_t kDeadline = 2000;
  const std::int64_t took = Scan(kDeadline);
  EXPECT_GE(took, kDeadline - 50);
  EXPECT_LT(took, 2 * kDeadline - 500) << "the shares were waited for one after the other";
  EXPECT_EQ(Tail('D'), kDiskReadError);
  EXPECT_EQ(Tail('E'), kDiskReadError);
  EXPECT_NE(Tail('C'), kDiskReadError);
  EXPECT_NE(Tail('F'), kDiskReadError);
  EXPECT_EQ(workers_->children_running(), 2u);
}

TEST_F(LinuxLetterWorkersTest, StuckShareIsNotAskedAgainUntilItsCallReturns) {
  machine_.Hang("share1");
  constexpr std::int64_t kDeadline = 1000;
  Scan(kDeadline);
  ASSERT_EQ(Tail('D'), kDiskReadError);
  for (int refresh = 0; refresh < 3; ++refresh) {
    EXPECT_LT(Scan(kDeadline), kDeadline) << "waited again for the stuck share";
    EXPECT_EQ(Tail('D'), kDiskReadError);
    EXPECT_NE(Tail('E'), kDiskReadError);
  }
  EXPECT_EQ(workers_->children_started(), 5u);  // share1 once, share2 at each of the four scans
  EXPECT_EQ(workers_->children_running(), 1u);

  machine_.Release("share1");
  // The released child answers and ends in its own time; the first scan after
  // that measures the share again.
  for (int attempt = 0; attempt < 100 && Tail('D') == kDiskReadError; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Scan(kDeadline);
  }
  EXPECT_EQ(Tail('D').substr(0, 10), TotalFigure(machine_.Point("share1")));
  EXPECT_EQ(workers_->children_running(), 0u);
}

TEST_F(LinuxLetterWorkersTest, StuckShareKeepsItsChildWhenItsLetterChanges) {
  machine_.Hang("share2");
  Scan(500);
  ASSERT_EQ(Tail('E'), kDiskReadError);
  const std::uint64_t started = workers_->children_started();
  machine_.WriteMountTable(false);  // share2 is D: now
  EXPECT_LT(Scan(10000), 10000);
  EXPECT_EQ(Tail('D'), kDiskReadError);
  EXPECT_EQ(table_.slots['D' - 'A'].type_code, kDriveRemote);
  EXPECT_NE(Tail('E'), kDiskReadError);  // the RAM disk
  EXPECT_EQ(workers_->children_started(), started);
}

TEST_F(LinuxLetterWorkersTest, ChildThatDiesWithoutAnAnswerIsUnreadableWithoutWaiting) {
  machine_.Vanish("share1");
  EXPECT_LT(Scan(10000), 5000);
  EXPECT_EQ(Tail('D'), kDiskReadError);
  EXPECT_NE(Tail('E'), kDiskReadError);
  EXPECT_EQ(workers_->children_running(), 0u);
}

TEST_F(LinuxLetterWorkersTest, StuckChildrenAreKilledWhenTheWorkersGo) {
  machine_.Hang("share1");
  Scan(500);
  ASSERT_EQ(workers_->children_running(), 1u);
  workers_.reset();
  // A killed child leaves the gate as soon as it has ended; one look decides,
  // as looking lets a waiting child through.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const bool gone = !machine_.SomeoneAtTheGate("share1");
  EXPECT_TRUE(gone) << "the stuck child was still waiting after the workers went";
}

// A program started with SIGCHLD ignored (the setting survives exec) has its
// children reaped by the kernel: the workers must still tell stuck from ended.
TEST_F(LinuxLetterWorkersTest, ChildrenReapedByTheKernelAreTold) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &before), 0);
  machine_.Hang("share1");
  Scan(500);
  EXPECT_EQ(Tail('D'), kDiskReadError);
  EXPECT_EQ(Tail('E').substr(0, 10), TotalFigure(machine_.Point("share2")));
  machine_.Release("share1");
  for (int attempt = 0; attempt < 100 && Tail('D') == kDiskReadError; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Scan(500);
  }
  EXPECT_EQ(Tail('D').substr(0, 10), TotalFigure(machine_.Point("share1")));
  EXPECT_EQ(workers_->children_running(), 0u);
  ::sigaction(SIGCHLD, &before, nullptr);
}

}  // namespace
}  // namespace quorbel
