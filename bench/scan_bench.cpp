// A whole scan of this machine's drives, every box checked, against the
// least it could cost: one statvfs per mount point it measures. The scan is
// also taken apart: the picture of the mount table (mountinfo and sysfs) and
// the measuring that follows it.
#include <benchmark/benchmark.h>
#include <sys/statvfs.h>

#include <string>
#include <vector>

#include "drives/linux/linux_drive_source.h"
#include "drives/report.h"
#include "drives/scan.h"

namespace quorbel {
namespace {

constexpr DriveBoxes kEveryBox{true, true, true, true, true};

std::vector<std::string> LetteredMountPoints() {
  LinuxDriveSource source;
  source.BeginScan();
  std::vector<std::string> points;
  for (const LinuxDrive& drive : source.letters()) {
    if (!drive.mount_point.empty()) points.push_back(drive.mount_point);
  }
  return points;
}

void BM_ScanDrives(benchmark::State& state) {
  LinuxDriveSource source;
  DriveTable table;
  for (auto _ : state) {
    ScanDrives(source, kEveryBox, table);
    benchmark::DoNotOptimize(table);
  }
  state.counters["mounts"] = static_cast<double>(LetteredMountPoints().size());
}
BENCHMARK(BM_ScanDrives);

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
  LinuxDriveSource source;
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
  LinuxDriveSource linux_source;
  FrozenLetters source(linux_source);
  DriveTable table;
  for (auto _ : state) {
    ScanDrives(source, kEveryBox, table);
    benchmark::DoNotOptimize(table);
  }
}
BENCHMARK(BM_ScanMeasuringOnly);

// A click on a category box: the report re-filtered from the last scan.
void BM_ShowDrives(benchmark::State& state) {
  LinuxDriveSource source;
  DriveTable table;
  ScanDrives(source, kEveryBox, table);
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
