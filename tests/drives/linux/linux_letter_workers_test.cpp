// The Linux letter workers with a measurement the test holds: a child blocks
// at a FIFO in the mount point until the test lets it through, as a statfs on
// a dead share blocks until the server answers.
#include "drives/linux/linux_letter_workers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "drives/linux/mount_point_space.h"
#include "drives/scan.h"
#include "support/locks_in.h"
#include "support/run_letters.h"
#include "support/scratch_dir.h"

namespace quorbel {
namespace {

namespace fs = std::filesystem;

// Adds a byte to the file "started" beside the mount point's other files,
// so that the test counts the children that measured it, whatever run
// started them. Dies without an answer where the mount point holds a file
// "vanish"; waits at the FIFO "gate" while there is one; then measures as
// the program does. Async-signal-safe, like the program's own.
linux_drives::MountReading GatedMeasure(const linux_drives::ListedMount& mount, DiskSpace& space) {
  const char* mount_point = mount.mount_point;
  char path[1024];
  const std::size_t length = std::strlen(mount_point);
  if (length + 9 > sizeof path) return {};
  std::memcpy(path, mount_point, length);
  std::memcpy(path + length, "/started", 9);
  const int started = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (started >= 0) {
    const char mark = 'x';
    if (::write(started, &mark, 1) != 1) ::raise(SIGKILL);
    ::close(started);
  }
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
  return linux_drives::ReadMountPoint(mount, space);
}

// The processes whose parent is this one.
std::vector<pid_t> ChildrenOfThisProcess() {
  std::vector<pid_t> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // "pid (comm) state ppid ...": the name may hold anything, so from the
    // last parenthesis on.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(line.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    if (parent == ::getpid() && state != 'Z') children.push_back(std::stoi(name));
  }
  return children;
}

// How many children of this process are alive once those that are ending
// have ended: polls the process table until it shows expected (an answered
// child exits on its own, a moment after its answer), for at most 5 s.
std::size_t LiveChildrenSettlingAt(std::size_t expected) {
  std::size_t live = ChildrenOfThisProcess().size();
  for (int look = 0; look < 100 && live != expected; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    live = ChildrenOfThisProcess().size();
  }
  return live;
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

  // D: share1 (nfs4), E: share2 (sshfs), F: ram (tmpfs), after C: "/".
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
  // How many children, of any run, have measured the share so far.
  std::uintmax_t Starts(const char* point) const {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(dir_ / point / "started", error);
    return error ? 0 : size;
  }
  std::uintmax_t Starts() const { return Starts("share1") + Starts("share2") + Starts("ram"); }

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
    EXPECT_TRUE(linux_drives::StatMountPoint({dir.c_str()}, space));
    char text[32];
    std::snprintf(text, sizeof text, "%9.0fk", static_cast<double>(space.total_bytes / 1000));
    return text;
  }

  Machine machine_;
  testing::RunLetterMemory letters_;
  LinuxDriveSource source_{machine_.root(), letters_};
  std::unique_ptr<LinuxLetterWorkers> workers_ = std::make_unique<LinuxLetterWorkers>(
      source_, &GatedMeasure, testing::LocksIn(machine_.Point("locks")));
  DriveTable table_;
};

TEST_F(LinuxLetterWorkersTest, SharesAreMeasuredInChildrenAndLocalDisksOnTheSpot) {
  Scan(10000);
  EXPECT_EQ(machine_.Starts("share1"), 1u) << "one child for each share";
  EXPECT_EQ(machine_.Starts("share2"), 1u) << "one child for each share";
  EXPECT_EQ(machine_.Starts("ram"), 0u) << "the RAM disk measured on the spot";
  for (char letter : {'D', 'E', 'F'}) {
    EXPECT_EQ(Tail(letter).substr(0, 10), TotalFigure(machine_.Point("ram"))) << letter;
  }
  EXPECT_NE(Tail('C'), kDiskReadError);
  EXPECT_EQ(table_.slots['D' - 'A'].type_code, kDriveRemote);
}

TEST_F(LinuxLetterWorkersTest, SharesWithTheirBoxClearStartNoChild) {
  machine_.Hang("share1");
  Scan(10000, kHardDisksOnly);
  EXPECT_EQ(machine_.Starts(), 0u);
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
  EXPECT_EQ(ChildrenOfThisProcess().size(), 2u);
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
  EXPECT_EQ(machine_.Starts("share1"), 1u);
  EXPECT_EQ(machine_.Starts("share2"), 4u);  // at each of the four scans
  EXPECT_EQ(LiveChildrenSettlingAt(1), 1u) << "the stuck child alone stays";

  machine_.Release("share1");
  // The released child answers and ends in its own time; the first scan after
  // that measures the share again.
  for (int attempt = 0; attempt < 100 && Tail('D') == kDiskReadError; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Scan(kDeadline);
  }
  EXPECT_EQ(Tail('D').substr(0, 10), TotalFigure(machine_.Point("share1")));
  EXPECT_EQ(LiveChildrenSettlingAt(0), 0u);
}

TEST_F(LinuxLetterWorkersTest, StuckShareKeepsItsChildWhenItsLetterChanges) {
  machine_.Hang("share2");
  Scan(500);
  ASSERT_EQ(Tail('E'), kDiskReadError);
  const std::uintmax_t started = machine_.Starts();
  // Edited by hand: share2's line moved to Q:, and E: names a drive away.
  // Meanwhile share1 is unmounted.
  letters_.Keep({{'E', "/mnt/away", {}}, {'Q', machine_.Point("share2"), {}}});
  machine_.WriteMountTable(false);
  EXPECT_LT(Scan(10000), 10000);
  EXPECT_EQ(Tail('Q'), kDiskReadError);
  EXPECT_EQ(table_.slots['Q' - 'A'].type_code, kDriveRemote);
  EXPECT_EQ(table_.slots['E' - 'A'].type_code, kDriveNoRootDir);
  EXPECT_NE(Tail('F'), kDiskReadError);  // the RAM disk
  EXPECT_EQ(machine_.Starts(), started);
}

TEST_F(LinuxLetterWorkersTest, ChildThatDiesWithoutAnAnswerIsUnreadableWithoutWaiting) {
  machine_.Vanish("share1");
  EXPECT_LT(Scan(10000), 5000);
  EXPECT_EQ(Tail('D'), kDiskReadError);
  EXPECT_NE(Tail('E'), kDiskReadError);
  EXPECT_EQ(LiveChildrenSettlingAt(0), 0u);
}

TEST_F(LinuxLetterWorkersTest, StuckChildrenAreKilledWhenTheWorkersGo) {
  machine_.Hang("share1");
  Scan(500);
  ASSERT_EQ(ChildrenOfThisProcess().size(), 1u);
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
  EXPECT_EQ(LiveChildrenSettlingAt(0), 0u);
  ::sigaction(SIGCHLD, &before, nullptr);
}

// What a process has open: one line per descriptor, what it points to.
std::vector<std::string> OpenDescriptors(pid_t pid) {
  std::vector<std::string> open;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    open.push_back(entry.path().filename().string() + " -> " +
                   fs::read_symlink(entry.path(), error).string());
  }
  std::sort(open.begin(), open.end());
  return open;
}

// A child stuck for hours must hold nothing of the program: not the
// terminal, not the mount table, not its siblings' pipes, not whatever else
// the program had open. It keeps its answer pipe and its drive's lock.
TEST_F(LinuxLetterWorkersTest, StuckChildKeepsOnlyItsPipeAndItsLock) {
  const int inherited = ::open("/dev/null", O_RDONLY);  // no O_CLOEXEC: as a leaked descriptor
  ASSERT_GE(inherited, 0);
  machine_.Hang("share1");
  machine_.Hang("share2");
  Scan(300);
  ::close(inherited);
  const std::vector<pid_t> children = ChildrenOfThisProcess();
  ASSERT_EQ(children.size(), 2u);
  for (const pid_t child : children) {
    const std::vector<std::string> open = OpenDescriptors(child);
    std::string listing;
    for (const std::string& line : open) listing += line + "\n";
    ASSERT_EQ(open.size(), 2u) << listing;
    const int pipes =
        static_cast<int>(std::count_if(open.begin(), open.end(), [](const auto& line) {
          return line.find("-> pipe:[") != std::string::npos;
        }));
    const int locks =
        static_cast<int>(std::count_if(open.begin(), open.end(), [&](const auto& line) {
          return line.find(machine_.Point("locks") + "/") != std::string::npos;
        }));
    EXPECT_EQ(pipes, 1) << listing;
    EXPECT_EQ(locks, 1) << listing;
  }
}

// Another run's child still stuck on share1 holds its lock: this run starts
// no second child for it and, its lock still held at the deadline, reports
// it as giving no answer in time; it measures share1 again once that child
// has let go.
TEST_F(LinuxLetterWorkersTest, DriveHeldByAnotherRunsStuckChildGetsNoSecondChild) {
  machine_.Hang("share1");
  testing::RunLettersSource other_source(machine_.root());
  LinuxLetterWorkers other_run(other_source, &GatedMeasure,
                               testing::LocksIn(machine_.Point("locks")));
  DriveTable other_table;
  ScanDrives(other_run, kAll, other_table, 300);
  ASSERT_EQ(LiveChildrenSettlingAt(1), 1u) << "the other run's stuck child";

  const std::uintmax_t share1_before = machine_.Starts("share1");
  const std::uintmax_t share2_before = machine_.Starts("share2");
  constexpr std::int64_t kDeadline = 300;
  Scan(kDeadline);
  EXPECT_EQ(Tail('D'), kDiskReadError);
  EXPECT_EQ(table_.slots[3].condition, SlotCondition::kNoAnswer);
  EXPECT_NE(Tail('E'), kDiskReadError);
  EXPECT_EQ(machine_.Starts("share1"), share1_before) << "a second child for the held share";
  EXPECT_EQ(machine_.Starts("share2"), share2_before + 1) << "a child for share2";
  EXPECT_EQ(LiveChildrenSettlingAt(1), 1u)
      << "a letter that waited keeps nothing running beside the other run's child";

  machine_.Release("share1");
  for (int attempt = 0; attempt < 100 && Tail('D') == kDiskReadError; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Scan(5000);
  }
  EXPECT_EQ(Tail('D').substr(0, 10), TotalFigure(machine_.Point("share1")));
}

// Another run's child is measuring share1 when this run starts: the run
// waits for it to let go, within its deadline, and then measures share1
// itself. Checks that overlap never call a healthy share unreadable.
TEST_F(LinuxLetterWorkersTest, DriveAnotherRunIsMeasuringIsWaitedForAndMeasured) {
  machine_.Hang("share1");
  testing::RunLettersSource other_source(machine_.root());
  LinuxLetterWorkers other_run(other_source, &GatedMeasure,
                               testing::LocksIn(machine_.Point("locks")));
  DriveTable other_table;
  ScanDrives(other_run, kAll, other_table, 300);
  ASSERT_EQ(LiveChildrenSettlingAt(1), 1u) << "the other run's stuck child";
  const std::uintmax_t share1_before = machine_.Starts("share1");
  const std::uintmax_t share2_before = machine_.Starts("share2");

  // The other run's child answers while this run waits.
  std::thread answer([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    machine_.Release("share1");
  });
  Scan(30000);
  answer.join();
  EXPECT_EQ(Tail('D').substr(0, 10), TotalFigure(machine_.Point("share1")));
  EXPECT_EQ(Tail('E').substr(0, 10), TotalFigure(machine_.Point("share2")));
  // Measured by children of this run, share1 once the other child let go.
  EXPECT_EQ(machine_.Starts("share1"), share1_before + 1);
  EXPECT_EQ(machine_.Starts("share2"), share2_before + 1);
}

// A child lets go of its drive before it answers: scans that follow one
// another at once never find their own drives held.
TEST_F(LinuxLetterWorkersTest, AnsweredChildLeavesItsDriveFreeForTheNextScan) {
  for (int scan = 0; scan < 30; ++scan) {
    Scan(5000);
    ASSERT_NE(Tail('D'), kDiskReadError) << "scan " << scan;
    ASSERT_NE(Tail('E'), kDiskReadError) << "scan " << scan;
    // Every lock is free the moment the scan has its answers: whoever tries
    // one next takes it at once.
    std::size_t locks = 0;
    for (const auto& entry : fs::directory_iterator(machine_.Point("locks"))) {
      ++locks;
      const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0) << entry.path();
      EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << entry.path() << " still held, scan " << scan;
      ::close(fd);
    }
    EXPECT_EQ(locks, 2u) << "one lock for each share";
  }
}

// Where the locks' directory cannot be trusted, the workers go without locks
// and measure as before; where it is missing, it is made for this user
// alone.
TEST(DriveLocks, UsesOnlyAPrivateDirectoryOfItsOwn) {
  const testing::ScratchDir scratch;
  const fs::path base = scratch.path();
  fs::create_directories(base / "elsewhere");
  fs::create_directories(base / "open");
  fs::permissions(base / "open",
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  fs::create_directory_symlink(base / "elsewhere", base / "link");
  struct LockCase {
    const char* dir;
    linux_drives::DriveLocks::Outcome outcome;
  };
  const LockCase cases[] = {
      {"new", linux_drives::DriveLocks::Outcome::kTaken},
      {"open", linux_drives::DriveLocks::Outcome::kUnavailable},
      {"link", linux_drives::DriveLocks::Outcome::kUnavailable},
      {"missing/parent", linux_drives::DriveLocks::Outcome::kUnavailable},
  };
  const linux_drives::ListedMount mount{"/mnt/share", true, 42};
  for (const LockCase& row : cases) {
    SCOPED_TRACE(row.dir);
    linux_drives::DriveLocks locks = testing::LocksIn((base / row.dir).string());
    auto first = locks.TryLock(mount);
    EXPECT_EQ(first.outcome, row.outcome);
    if (row.outcome != linux_drives::DriveLocks::Outcome::kTaken) continue;
    EXPECT_EQ(fs::status(base / row.dir).permissions() & fs::perms::all, fs::perms::owner_all);
    // Held while the first holds it, from any other open; free once let go.
    linux_drives::DriveLocks again = testing::LocksIn((base / row.dir).string());
    EXPECT_EQ(again.TryLock(mount).outcome, linux_drives::DriveLocks::Outcome::kHeld);
    EXPECT_EQ(again.TryLock({"/mnt/other", true, 42}).outcome,
              linux_drives::DriveLocks::Outcome::kTaken);
    first.lock.reset();
    EXPECT_EQ(again.TryLock(mount).outcome, linux_drives::DriveLocks::Outcome::kTaken);
  }
  EXPECT_TRUE(fs::is_empty(base / "elsewhere")) << "a lock was made through the link";
}

// A shared place (/tmp, a shared runtime directory) that another user got to
// first is passed over for the next place of the user's own, so the locks
// are never lost; only when no place will do do the runs go without, and
// that is said once. Run as root, "another user" is a uid the test gives
// the squatter's directory.
TEST(DriveLocks, PassOverAPlaceAnotherUserCouldSpoil) {
  constexpr uid_t kSquatter = 54321;
  struct SquatCase {
    const char* name;
    // Puts something at the shared place (or nothing); base is the scratch
    // directory.
    void (*squat)(const fs::path& shared, const fs::path& base);
    bool shared_used;  // the locks land in the shared place itself
  };
  const SquatCase cases[] = {
      {"nothing there", [](const fs::path&, const fs::path&) {}, true},
      {"our own private directory",
       [](const fs::path& shared, const fs::path&) {
         fs::create_directory(shared);
         fs::permissions(shared, fs::perms::owner_all);
       },
       true},
      {"another user's directory open to all",
       [](const fs::path& shared, const fs::path&) {
         fs::create_directory(shared);
         fs::permissions(shared, fs::perms::all);
         ASSERT_EQ(::chown(shared.c_str(), kSquatter, kSquatter), 0);
       },
       false},
      {"another user's private directory",
       [](const fs::path& shared, const fs::path&) {
         fs::create_directory(shared);
         fs::permissions(shared, fs::perms::owner_all);
         ASSERT_EQ(::chown(shared.c_str(), kSquatter, kSquatter), 0);
       },
       false},
      {"our own directory open to all",
       [](const fs::path& shared, const fs::path&) {
         fs::create_directory(shared);
         fs::permissions(shared, fs::perms::all);
       },
       false},
      {"a link to a private directory of ours",
       [](const fs::path& shared, const fs::path& base) {
         fs::create_directory(base / "ours");
         fs::permissions(base / "ours", fs::perms::owner_all);
         fs::create_directory_symlink(base / "ours", shared);
       },
       false},
      {"a link to another user's directory",
       [](const fs::path& shared, const fs::path& base) {
         fs::create_directory(base / "theirs");
         fs::permissions(base / "theirs", fs::perms::all);
         ASSERT_EQ(::chown((base / "theirs").c_str(), kSquatter, kSquatter), 0);
         fs::create_directory_symlink(base / "theirs", shared);
       },
       false},
      {"a dangling link",
       [](const fs::path& shared, const fs::path& base) {
         fs::create_directory_symlink(base / "not-yet", shared);
       },
       false},
      {"a plain file",
       [](const fs::path& shared, const fs::path&) { std::ofstream(shared) << "x"; }, false},
  };
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a directory to another user";
  const linux_drives::ListedMount mount{"/mnt/share", true, 42};
  for (const SquatCase& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::ScratchDir scratch;
    const fs::path shared = scratch.path() / "shared" / "quorbel";
    fs::create_directories(shared.parent_path());
    fs::permissions(shared.parent_path(), fs::perms::all | fs::perms::sticky_bit);
    c.squat(shared, scratch.path());
    const fs::path cache = scratch.path() / "home" / ".cache" / "quorbel";
    fs::create_directories(cache.parent_path().parent_path());
    std::FILE* warnings = std::tmpfile();
    linux_drives::DriveLocks locks({{shared.string()}, {cache.string(), true}}, warnings);
    auto first = locks.TryLock(mount);
    ASSERT_EQ(first.outcome, linux_drives::DriveLocks::Outcome::kTaken);
    const fs::path used = c.shared_used ? shared : cache;
    EXPECT_FALSE(fs::is_empty(used)) << "the lock is not in " << used;
    EXPECT_EQ(fs::symlink_status(used).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(std::ftell(warnings), 0L) << "a place was found: nothing to say";
    // Every run of the user meets in the same place: a second run sees the
    // first one's child.
    linux_drives::DriveLocks again({{shared.string()}, {cache.string(), true}}, warnings);
    EXPECT_EQ(again.TryLock(mount).outcome, linux_drives::DriveLocks::Outcome::kHeld);
    for (const char* other : {"ours", "theirs"}) {
      if (fs::exists(scratch.path() / other)) {
        EXPECT_TRUE(fs::is_empty(scratch.path() / other)) << "a lock was made through the link";
      }
    }
    std::fclose(warnings);
  }
}

TEST(DriveLocks, SayOnceWhenNoPlaceWillDo) {
  const testing::ScratchDir scratch;
  const fs::path open = scratch.path() / "open";
  fs::create_directory(open);
  fs::permissions(open, fs::perms::all);
  std::ofstream(scratch.path() / "file") << "x";
  std::FILE* warnings = std::tmpfile();
  linux_drives::DriveLocks locks(
      {{open.string()}, {(scratch.path() / "file").string()}, {"/proc/quorbel", true}}, warnings);
  for (const char* point : {"/mnt/a", "/mnt/b", "/mnt/a"}) {
    EXPECT_EQ(locks.TryLock({point, true, 7}).outcome,
              linux_drives::DriveLocks::Outcome::kUnavailable);
  }
  EXPECT_TRUE(fs::is_empty(open)) << "a lock was made where others may write";
  std::rewind(warnings);
  std::string said;
  for (int c = std::fgetc(warnings); c != EOF; c = std::fgetc(warnings))
    said.push_back(static_cast<char>(c));
  std::fclose(warnings);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(
      said.find("no directory of this user's own for the drive locks (tried " + open.string() +
                ", " + (scratch.path() / "file").string() + ", /proc/quorbel)"),
      std::string::npos)
      << said;
}

// A measurement that waits up to 5 s and then gives up, so that a child
// nobody kills ends by itself.
linux_drives::MountReading WaitsFiveSeconds(const linux_drives::ListedMount& /*mount*/,
                                            DiskSpace& /*space*/) {
  ::poll(nullptr, 0, 5000);
  return {};
}

// When pidfd_open fails for a reason other than a kernel without it (no
// descriptor to spare, or a sandbox's seccomp filter refusing calls it does
// not know, as here), the child is still killed when it is dropped, by its
// pid. The filter cannot be taken back, so the check runs in a process of
// its own, whose exit status tells: 0 killed, 1 not killed, 2 not run.
TEST(ChildMeasurement, ChildWithoutAPidfdIsStillKilled) {
  const pid_t checker = ::fork();
  ASSERT_GE(checker, 0);
  if (checker == 0) {
    sock_filter refuse_pidfd_open[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(refuse_pidfd_open)),
                       refuse_pidfd_open};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
      ::_exit(2);
    }
    auto child = linux_drives::ChildMeasurement::Start({"/", false, 0}, &WaitsFiveSeconds, {});
    const std::vector<pid_t> children = ChildrenOfThisProcess();
    if (!child || children.size() != 1) ::_exit(2);
    child.reset();
    int status = 0;
    if (::waitpid(children.front(), &status, 0) != children.front()) ::_exit(2);
    ::_exit(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(checker, &status, 0), checker);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot refuse pidfd_open here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child was not killed but ended by itself";
}

}  // namespace
}  // namespace quorbel
