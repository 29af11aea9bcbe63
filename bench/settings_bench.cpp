// Reading and writing the settings file as the window does at start and at
// close, on a real file in a temporary directory. Writing replaces the file
// through a synced temporary one; the bare replace is measured beside it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "settings/profile.h"
#include "settings/program_files.h"
#include "settings/settings.h"

namespace quorbel {
namespace {

// A directory of its own for one benchmark, removed afterwards.
class BenchDir {
 public:
  BenchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorbel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~BenchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;
  std::string File(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

Settings Typical() {
  Settings settings;
  settings.bounds = {120, 80, 640, 400};
  settings.boxes[kBoxCdrom] = true;
  settings.font = {"DejaVu Sans Mono", 11};
  return settings;
}

void BM_ReadSettings(benchmark::State& state) {
  BenchDir dir;
  const std::string path = dir.File("QUORBEL.INI");
  WriteSettings(*OpenProfile(path), Typical());
  for (auto _ : state) {
    auto profile = OpenProfile(path);
    benchmark::DoNotOptimize(ReadSettings(*profile));
  }
}
BENCHMARK(BM_ReadSettings);

void BM_WriteSettings(benchmark::State& state) {
  BenchDir dir;
  const std::string path = dir.File("QUORBEL.INI");
  const Settings settings = Typical();
  WriteSettings(*OpenProfile(path), settings);
  for (auto _ : state) WriteSettings(*OpenProfile(path), settings);
}
BENCHMARK(BM_WriteSettings)->Unit(benchmark::kMicrosecond);

// The least a safe replace costs: write a temporary file, sync it, rename it
// over the old one. Reading, parsing and formatting come on top of this.
void BM_BareSyncedReplace(benchmark::State& state) {
  BenchDir dir;
  const std::string path = dir.File("QUORBEL.INI");
  const std::string temporary = path + ".tmp";
  const std::string bytes(300, 'x');
  for (auto _ : state) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.c_str(), path.c_str());
  }
}
BENCHMARK(BM_BareSyncedReplace)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorbel
