// A drive that cannot answer (a hard NFS mount whose server is gone blocks
// stat and statvfs for ever) must not be touched while its category box is
// clear: not by the scan, not by REFRESH, and not by a click on a box, which
// only re-filters the last scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "drives/fake_drive_source.h"
#include "drives/linux/linux_drive_source.h"
#include "drives/scan.h"
#include "drives/scan_in_turn.h"
#include "settings/fake_profile.h"
#include "support/inline_letter_workers.h"
#include "support/run_letters.h"
#include "support/scratch_dir.h"
#include "ui/headless_recorder.h"
#include "ui/main_form.h"

namespace quorbel {
namespace {

using testing::FakeDriveSource;
using testing::FakeProfile;
using testing::InlineLetterWorkers;
using testing::ScanInTurn;
using testing::ScratchDir;

// Passes everything through to the real source, except that asking the root
// or the size of a hanging drive is where the program would hang; here it is
// counted and answered as a dead drive.
class HangingDrives : public DriveSource {
 public:
  HangingDrives(DriveSource& inner, std::set<DriveTypeCode> hanging_types)
      : inner_(inner), hanging_types_(std::move(hanging_types)) {}

  void BeginScan() override { inner_.BeginScan(); }
  DriveTypeCode DriveType(std::uint8_t index) override { return inner_.DriveType(index); }
  bool RootReachable(std::uint8_t index) override {
    if (Hangs(index)) return false;
    return inner_.RootReachable(index);
  }
  ExtendedQuery QueryExtended(std::uint8_t index, DiskSpace& space) override {
    if (Hangs(index)) return ExtendedQuery::kFailed;
    return inner_.QueryExtended(index, space);
  }
  std::int32_t LegacySize(std::uint8_t drive_number) override {
    if (Hangs(static_cast<std::uint8_t>(drive_number - 1))) return -1;
    return inner_.LegacySize(drive_number);
  }
  std::int32_t LegacyFree(std::uint8_t drive_number) override {
    if (Hangs(static_cast<std::uint8_t>(drive_number - 1))) return -1;
    return inner_.LegacyFree(drive_number);
  }

  // Letters at which the program would now be hanging.
  std::string hung_at;

 private:
  bool Hangs(std::uint8_t index) {
    if (!hanging_types_.contains(inner_.DriveType(index))) return false;
    hung_at += static_cast<char>('A' + index);
    return true;
  }

  DriveSource& inner_;
  std::set<DriveTypeCode> hanging_types_;
};

class QuietView : public testing::HeadlessRecorder {
 public:
  void ShowError(const std::string& text) override { errors.push_back(text); }
  std::vector<std::string> errors;
};

FakeProfile StoredBoxes(const DriveBoxes& boxes) {
  FakeProfile profile;
  profile.values = {{{"SetUp", "ScanFixed"}, boxes[kBoxHardDisk] ? "1" : "0"},
                    {{"SetUp", "ScanRemovable"}, boxes[kBoxRemovable] ? "1" : "0"},
                    {{"SetUp", "ScanCDROM"}, boxes[kBoxCdrom] ? "1" : "0"},
                    {{"SetUp", "ScanRemote"}, boxes[kBoxRemote] ? "1" : "0"},
                    {{"SetUp", "ScanUnknown"}, boxes[kBoxUnknown] ? "1" : "0"}};
  return profile;
}

struct HangingCase {
  const char* name;
  DriveTypeCode type;
  DriveBoxes boxes;  // as stored, and as the user keeps them while refreshing
  const char* word;  // what the drive's line says instead of figures
};

constexpr DriveBoxes kAllChecked{true, true, true, true, true};

class HangingDriveTest : public ::testing::TestWithParam<HangingCase> {};

// A whole run of the window: open, REFRESH a few times, click the other boxes,
// then check every box and click (which must not measure), and close.
TEST_P(HangingDriveTest, NeverAskedWhileItsBoxIsClear) {
  const HangingCase& param = GetParam();
  FakeDriveSource drives;
  drives['C'] = testing::MountedDrive(kDriveFixed, 8'000'000'000, 2'000'000'000);
  drives['N'] = testing::MountedDrive(param.type, 4'000'000'000, 1'000'000'000);
  HangingDrives source(drives, {param.type});
  QuietView view;
  const FakeProfile stored = StoredBoxes(param.boxes);
  InlineLetterWorkers workers(source);
  TForm1 form(view, workers, {"QUORBEL.INI", "QUORBEL.LOG"}, 0,
              testing::WithProfiles(
                  [&](const std::string&) { return std::make_unique<FakeProfile>(stored); }));

  form.FormCreate();
  for (int i = 0; i < 3; ++i) form.Button1Click();
  DriveBoxes others = param.boxes;
  others[kBoxHardDisk] = !others[kBoxHardDisk];
  view.SetBoxes(others);
  form.CBVHDClick();
  form.Button1Click();
  view.SetBoxes(kAllChecked);
  form.CBVHDClick();

  EXPECT_EQ(source.hung_at, "");
  EXPECT_GT(drives.reach_calls[2], 0) << "the scan did not run";
  const auto& lines = view.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(" N:  ") + param.word), lines.end());
  EXPECT_TRUE(form.FormClose());
  EXPECT_EQ(view.errors, std::vector<std::string>{});
}

DriveBoxes AllBut(BoxSlot slot) {
  DriveBoxes boxes = kAllChecked;
  boxes[slot] = false;
  return boxes;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HangingDriveTest,
    ::testing::Values(HangingCase{"Remote", kDriveRemote, AllBut(kBoxRemote), "Remote(network)"},
                      HangingCase{"Removable", kDriveRemovable, AllBut(kBoxRemovable), "Removable"},
                      HangingCase{"CdRom", kDriveCdrom, AllBut(kBoxCdrom), "CD-ROM"},
                      HangingCase{"Unknown", kDriveUnknown, AllBut(kBoxUnknown), "Unknown"},
                      // Neither has a box that would let it be measured.
                      HangingCase{"NoRootDirectory", kDriveNoRootDir, kAllChecked, "No drive"},
                      HangingCase{"UndefinedCode", 7, kAllChecked, "Undefined"}),
    [](const ::testing::TestParamInfo<HangingCase>& info) { return info.param.name; });

// The network mounts of a real mount table, read by the Linux source.
class LinuxRemoteMountTest : public ::testing::Test {
 protected:
  LinuxRemoteMountTest() {
    std::filesystem::create_directories(root_.path() / "proc/self");
    std::filesystem::create_directories(root_.path() / "sys");
    testing::WriteBytes(
        root_.File("proc/self/mountinfo"),
        "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "22 21 0:40 / /nonexistent/quorbel-faults/nfs rw shared:2 - nfs4 gone.example:/x rw,hard\n"
        "23 21 0:41 / /nonexistent/quorbel-faults/smb rw shared:3 - cifs //gone/share rw\n"
        "24 21 0:42 / /nonexistent/quorbel-faults/ssh rw shared:4 - fuse.sshfs u@gone:/ rw\n");
  }
  ScratchDir root_;
};

TEST_F(LinuxRemoteMountTest, NetworkMountsAreNeverStattedWithTheRemoteBoxClear) {
  testing::RunLettersSource linux_source(root_.path().string());
  HangingDrives source(linux_source, {kDriveRemote});
  DriveTable table;
  ScanInTurn(source, AllBut(kBoxRemote), table);
  EXPECT_EQ(source.hung_at, "");
  for (char letter : {'D', 'E', 'F'}) {
    EXPECT_STREQ(table.slots[static_cast<std::size_t>(letter - 'A')].line.data(),
                 (std::string(" ") + letter + ":  Remote(network)").c_str());
  }
  // With the box checked they are measured: the scan would reach them.
  ScanInTurn(source, kAllChecked, table);
  EXPECT_EQ(source.hung_at, "DEF");
}

}  // namespace
}  // namespace quorbel
