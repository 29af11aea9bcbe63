// A whole scan of this machine's drives, every box checked, against the
// least it could cost: one statvfs per mount point it measures. The scan is
// also taken apart: the picture of the mount table (mountinfo and sysfs) and
// the measuring that follows it. Then what measuring a drive in a child
// process costs, and a scan with one drive that never answers.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sched.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drives/linux/child_measurement.h"
#include "drives/linux/linux_drive_source.h"
#include "drives/linux/linux_letter_workers.h"
#include "drives/linux/mount_point_space.h"
#include "drives/report.h"
#include "drives/scan.h"
#include "support/inline_letter_workers.h"
#include "support/locks_in.h"
#include "support/run_letters.h"

namespace quorbel {
namespace {

constexpr DriveBoxes kEveryBox{{true, true, true, true, true}};

std::vector<std::string> LetteredMountPoints() {
  testing::RunLettersSource source;
  source.BeginScan();
  std::vector<std::string> points;
  for (const LinuxDrive& drive : source.letters()) {
    if (!drive.mount_point.empty()) points.push_back(drive.mount_point);
  }
  return points;
}

// As the program scans: the letter workers, with the deadline.
void BM_ScanDrives(benchmark::State& state) {
  testing::RunLettersSource source;
  LinuxLetterWorkers workers(source);
  DriveTable table;
  for (auto _ : state) {
    ScanDrives(workers, kEveryBox, table);
    benchmark::DoNotOptimize(table);
  }
  state.counters["mounts"] = static_cast<double>(LetteredMountPoints().size());
  // Each scan measures every mount that may hang in a child of its own.
  const LinuxDriveLetters& letters = source.letters();
  state.counters["children"] = static_cast<double>(std::count_if(
      letters.begin(), letters.end(),
      [](const LinuxDrive& drive) { return drive.may_hang && !drive.mount_point.empty(); }));
}
BENCHMARK(BM_ScanDrives);

// The same scan with every letter asked in turn on the spot, as before there
// was a deadline: what the workers may not make measurably slower.
void BM_ScanDrivesAskedInTurn(benchmark::State& state) {
  testing::RunLettersSource source;
  testing::InlineLetterWorkers in_turn(source);
  DriveTable table;
  for (auto _ : state) {
    ScanDrives(in_turn, kEveryBox, table);
    benchmark::DoNotOptimize(table);
  }
}
BENCHMARK(BM_ScanDrivesAskedInTurn);

// What a mount that may hang costs: fork, statfs in the child, the answer
// through a pipe, the child reaped; the same mounts as BM_StatvfsLoop.
void BM_MeasureInChildren(benchmark::State& state) {
  testing::RunLettersSource source;
  source.BeginScan();
  std::vector<linux_drives::ListedMount> points;
  for (std::uint8_t index = 0; index < DriveCount; ++index) {
    if (!source.letters()[index].mount_point.empty()) points.push_back(source.Listed(index));
  }
  for (auto _ : state) {
    for (const linux_drives::ListedMount& point : points) {
      auto child = linux_drives::ChildMeasurement::Start(point, &linux_drives::ReadMountPoint, {});
      if (!child) {
        state.SkipWithError("fork failed");
        return;
      }
      pollfd ready{child->answer_fd(), POLLIN, 0};
      ::poll(&ready, 1, -1);
      benchmark::DoNotOptimize(child->ReadAnswer());
      ::poll(&ready, 1, -1);  // the end of the pipe: the child is exiting
      while (!child->TryReap()) ::sched_yield();
    }
  }
  state.counters["mounts"] = static_cast<double>(points.size());
}
BENCHMARK(BM_MeasureInChildren);

// A child's measurement that never answers, like statfs on a share whose
// server is gone.
linux_drives::MountReading NeverAnswers(const linux_drives::ListedMount& /*mount*/,
                                        DiskSpace& /*space*/) {
  for (;;) ::pause();
}

// A scan of a machine whose only network share is dead, its box checked:
// the scan takes the deadline (5 s), however quick the other drives are.
// Fresh workers each time, as a new run of the program would have.
void BM_ScanWithOneDeadDrive(benchmark::State& state) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "quorbel-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const fs::path root = pattern;
  fs::create_directories(root / "proc/self");
  fs::create_directories(root / "sys");
  fs::create_directories(root / "share");
  std::ofstream(root / "proc/self/mountinfo")
      << "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
      << "22 21 0:40 / " << (root / "share").string() << " rw - nfs4 gone:/export rw\n";
  testing::RunLettersSource source(root.string());
  DriveTable table;
  int run = 0;
  for (auto _ : state) {
    // Locks of its own: the killed child of the run before may not have
    // let go of the share's yet.
    const std::string locks = (root / ("locks" + std::to_string(++run))).string();
    LinuxLetterWorkers workers(source, &NeverAnswers, testing::LocksIn(locks));
    ScanDrives(workers, kEveryBox, table);
    benchmark::DoNotOptimize(table);
  }
  fs::remove_all(root);
}
BENCHMARK(BM_ScanWithOneDeadDrive)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();

void BM_StatvfsLoop(benchmark::State& state) {
  const std::vector<std::string> points = LetteredMountPoints();
  struct statvfs info {};
  for (auto _ : state) {
    for (const std::string& point : points)
      benchmark::DoNotOptimize(::statvfs(point.c_str(), &info));
  }
  state.counters["mounts"] = static_cast<double>(points.size());
}
BENCHMARK(BM_StatvfsLoop);

// BeginScan alone: reads /proc/self/mountinfo and the block devices in sysfs.
void BM_MountTablePicture(benchmark::State& state) {
  testing::RunLettersSource source;
  for (auto _ : state) {
    source.BeginScan();
    benchmark::DoNotOptimize(source.letters());
  }
}
BENCHMARK(BM_MountTablePicture);

// The scan with the letters of the last picture: type, reachability and size
// of each letter, and the report lines.
class FrozenLetters : public DriveSource {
 public:
  explicit FrozenLetters(DriveSource& inner) : inner_(inner) { inner_.BeginScan(); }
  DriveTypeCode DriveType(std::uint8_t index) override { return inner_.DriveType(index); }
  bool RootReachable(std::uint8_t index) override { return inner_.RootReachable(index); }
  ExtendedQuery QueryExtended(std::uint8_t index, DiskSpace& space) override {
    return inner_.QueryExtended(index, space);
  }
  std::int32_t LegacySize(std::uint8_t number) override { return inner_.LegacySize(number); }
  std::int32_t LegacyFree(std::uint8_t number) override { return inner_.LegacyFree(number); }

 private:
  DriveSource& inner_;
};

void BM_ScanMeasuringOnly(benchmark::State& state) {
  testing::RunLettersSource linux_source;
  FrozenLetters source(linux_source);
  testing::InlineLetterWorkers in_turn(source);
  DriveTable table;
  for (auto _ : state) {
    ScanDrives(in_turn, kEveryBox, table);
    benchmark::DoNotOptimize(table);
  }
}
BENCHMARK(BM_ScanMeasuringOnly);

// A click on a category box: the report re-filtered from the last scan.
void BM_ShowDrives(benchmark::State& state) {
  testing::RunLettersSource source;
  testing::InlineLetterWorkers in_turn(source);
  DriveTable table;
  ScanDrives(in_turn, kEveryBox, table);
  unsigned combination = 0;
  for (auto _ : state) {
    const DriveBoxes boxes{(combination & 1) != 0, (combination & 2) != 0, (combination & 4) != 0,
                           (combination & 8) != 0, (combination & 16) != 0};
    combination = (combination + 1) % 32;
    benchmark::DoNotOptimize(ShowDrives(table, boxes));
  }
}
BENCHMARK(BM_ShowDrives);

}  // namespace
}  // namespace quorbel
