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

std::string GeneratedTable(int mounts) {
  std::string text = "1 0 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
  char line[256];
  for (int id = 2; id <= mounts; ++id) {
    std::snprintf(
        line, sizeof line,
        "%d 1 0:%d / /nonexistent/quorbel-bench/disk%d rw shared:%d - xfs /dev/dm-%d rw\n", id, id,
        id, id, id);
    text += line;
  }
  return text;
}

void BM_AssignDriveLetters(benchmark::State& state) {
  const std::string table = GeneratedTable(static_cast<int>(state.range(0)));
  std::string sys = (std::filesystem::temp_directory_path() / "quorbel-bench-sys-XXXXXX").string();
  if (::mkdtemp(sys.data()) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(testing::FirstLetters(table, sys));
  std::filesystem::remove_all(sys);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AssignDriveLetters)
    ->RangeMultiplier(10)
    ->Range(100, 10'000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

}  // namespace
}  // namespace quorbel
