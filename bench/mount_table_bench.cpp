// How the letters' cost grows with the mount table: container hosts and
// automounters have thousands of mounts. The tables are generated; the sysfs
// is an empty directory, so the mount table alone is measured.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "drives/linux/linux_drive_source.h"
#include "support/first_letters.h"

namespace quorbel {
namespace {

// Side by side, each on the root; or stacked, each on the one before at one
// point, as a runaway automounter leaves them.
enum class Shape { kSideBySide, kStacked };

std::string GeneratedTable(int mounts, Shape shape) {
  std::string text = "1 0 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
  char line[256];
  for (int id = 2; id <= mounts; ++id) {
    const bool stacked = shape == Shape::kStacked;
    std::snprintf(
        line, sizeof line,
        "%d %d 0:%d / /nonexistent/quorbel-bench/disk%d rw shared:%d - xfs /dev/dm-%d rw\n", id,
        stacked ? id - 1 : 1, id, stacked ? 0 : id, id, id);
    text += line;
  }
  return text;
}

template <Shape shape>
void BM_AssignDriveLetters(benchmark::State& state) {
  const std::string table = GeneratedTable(static_cast<int>(state.range(0)), shape);
  std::string sys = (std::filesystem::temp_directory_path() / "quorbel-bench-sys-XXXXXX").string();
  if (::mkdtemp(sys.data()) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(testing::FirstLetters(table, sys));
  std::filesystem::remove_all(sys);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AssignDriveLetters<Shape::kSideBySide>)
    ->RangeMultiplier(10)
    ->Range(100, 10'000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();
BENCHMARK(BM_AssignDriveLetters<Shape::kStacked>)
    ->RangeMultiplier(10)
    ->Range(100, 10'000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

}  // namespace
}  // namespace quorbel
