// A window left open for weeks: a thousand REFRESH clicks and font changes
// must not make the program grow. The heap in use is compared after a
// warm-up and after a thousand more rounds; a leak of even a few bytes a
// round shows, allocator noise does not.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "drives/fake_drive_source.h"
#include "drives/linux/linux_drive_source.h"
#include "support/heap_in_use.h"
#include "support/inline_letter_workers.h"
#include "support/run_letters.h"
#include "support/scratch_dir.h"
#include "ui/headless_recorder.h"
#include "ui/main_form.h"

namespace quorbel {
namespace {

using testing::HeapGrowth;
using testing::InlineLetterWorkers;
using testing::ScratchDir;

constexpr int kWarmUpRounds = 100;
constexpr int kRounds = 1000;
// Far less than a thousand rounds of the smallest leak (a report line).
constexpr long long kNoise = 16 * 1024;

class QuietView : public testing::HeadlessRecorder {
 public:
  void ShowError(const std::string& text) override {
    ++errors;
    last_error = text;
  }
  int errors = 0;
  std::string last_error;
};

struct RunCase {
  const char* name;
  std::function<std::unique_ptr<DriveSource>()> make_source;
};

class LongRunningWindowTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(LongRunningWindowTest, ThousandRefreshesAndFontChangesKeepMemoryFlat) {
  ScratchDir dir;
  const std::unique_ptr<DriveSource> source = GetParam().make_source();
  QuietView view;
  InlineLetterWorkers workers(*source);
  TForm1 form(view, workers, {dir.File("QUORBEL.INI"), dir.File("QUORBEL.LOG")}, 0,
              SystemFileAccess());
  form.FormCreate();
  const std::array<const char*, 4> fonts = {"Terminal", "DejaVu Sans Mono", "Noto Sans Mono CJK JP",
                                            "A Font With A Long Name"};
  const auto round = [&](int i) {
    form.Button1Click();
    view.SetReportFont({fonts[static_cast<std::size_t>(i) % fonts.size()], 8 + i % 7});
    DriveBoxes boxes = view.GetBoxes();
    boxes[kBoxCdrom] = i % 2 == 0;
    view.SetBoxes(boxes);
    form.CBVHDClick();
    if (i % 100 == 99) {
      EXPECT_TRUE(form.FormClose());  // the settings go to the file
    }
  };

  EXPECT_LT(HeapGrowth(kWarmUpRounds, kRounds, round), kNoise)
      << "heap in use grew over " << kRounds << " rounds";
  EXPECT_EQ(view.errors, 0) << view.last_error;
  EXPECT_GE(view.lines().size(), 2u);
}

std::unique_ptr<DriveSource> FakeDrives() {
  auto source = std::make_unique<testing::FakeDriveSource>();
  (*source)['C'] = testing::MountedDrive(kDriveFixed, 500'000'000'000, 120'000'000'000);
  (*source)['D'] = testing::MountedDrive(kDriveCdrom, 700'000'000, 0);
  (*source)['E'] = testing::MountedDrive(kDriveRemote, 4'000'000'000'000, 3'000'000'000'000);
  (*source)['F'].type = kDriveRemovable;
  return source;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LongRunningWindowTest,
    ::testing::Values(RunCase{"FakeDrives", FakeDrives},
                      // The mount table and sysfs of a laptop, read anew at
                      // every REFRESH; its root is this machine's.
                      RunCase{"LinuxSourceOnALaptopTable",
                              [] {
                                return std::make_unique<testing::RunLettersSource>(
                                    QUORBEL_LINUX_FIXTURES "/laptop");
                              }}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quorbel
