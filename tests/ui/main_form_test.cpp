#include "ui/main_form.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "drives/fake_drive_source.h"
#include "drives/fake_letter_workers.h"
#include "drives/inline_letter_workers.h"
#include "settings/fake_profile.h"
#include "support/scratch_dir.h"
#include "ui/headless_view.h"

namespace quorbel {
namespace {

namespace fs = std::filesystem;
using testing::FakeDriveSource;
using testing::FakeProfile;
using testing::MountedDrive;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A view that records what the logic asked of it.
class RecordingView : public HeadlessView {
 public:
  RecordingView() : HeadlessView(std::tmpfile()) {}
  void BeginBusy() override { ++busy_begun; }
  void EndBusy() override { ++busy_ended; }
  void Minimize() override { minimized = true; }
  void ShowError(const std::string& text) override {
    errors.push_back(text);
    HeadlessView::ShowError(text);
  }
  int busy_begun = 0;
  int busy_ended = 0;
  bool minimized = false;
  std::vector<std::string> errors;
};

// The form releases its settings object when it closes, and a test looks at
// what was written after that: the form gets a handle, the fixture keeps the
// profile itself.
class KeptProfile : public Profile {
 public:
  explicit KeptProfile(FakeProfile& kept) : kept_(kept) {}
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback) override {
    return kept_.ReadString(section, key, fallback);
  }
  bool WriteEntries(const std::vector<ProfileEntry>& entries) override {
    return kept_.WriteEntries(entries);
  }
  const std::string& Path() const override { return kept_.Path(); }

 private:
  FakeProfile& kept_;
};

class MainFormTest : public ::testing::Test {
 protected:
  MainFormTest() {
    files_ = {dir_.File("QUORBEL.INI"), dir_.File("QUORBEL.LOG")};
    source_['C'] = MountedDrive(kDriveFixed, 3000000, 1000000);
    source_['D'].type = kDriveCdrom;
  }

  std::unique_ptr<TForm1> MakeForm(int arguments) {
    return std::make_unique<TForm1>(view_, workers_, files_, arguments,
                                    [this](const std::string& path) {
                                      opened_paths_.push_back(path);
                                      last_profile_ = &opened_profiles_.emplace_back(profile_);
                                      return std::make_unique<KeptProfile>(*last_profile_);
                                    });
  }

  testing::ScratchDir dir_;
  ProgramFiles files_;
  FakeDriveSource source_;
  InlineLetterWorkers workers_{source_};     // the fake always answers
  FakeProfile profile_;                      // the stored file each opening starts from
  std::deque<FakeProfile> opened_profiles_;  // every opening's profile, kept past the form's use
  FakeProfile* last_profile_ = nullptr;
  std::vector<std::string> opened_paths_;
  RecordingView view_;
};

TEST_F(MainFormTest, CreationAppliesSettingsScansAndShows) {
  profile_.values = {
      {{"Window", "Width"}, "300"}, {{"SetUp", "ScanCDROM"}, "1"}, {{"Font", "Name"}, "Mono"}};
  auto form = MakeForm(0);
  form->FormCreate();
  EXPECT_EQ(opened_paths_, std::vector<std::string>{files_.settings_path});
  EXPECT_EQ(view_.GetBounds().width, 450);  // raised to the minimum width
  EXPECT_TRUE(view_.GetBoxes().cdrom);
  EXPECT_EQ(view_.GetReportFont(), (ReportFont{"Mono", 10}));
  ASSERT_EQ(view_.lines().size(), 3u);
  EXPECT_EQ(view_.lines()[1], " C:       3000k      2000k( 67%)      1000k( 33%)");
  EXPECT_EQ(view_.lines()[2], " D:  Disk Read Error");
  EXPECT_EQ(view_.busy_begun, 1);
  EXPECT_EQ(view_.busy_ended, 1);
  EXPECT_FALSE(view_.minimized);
  EXPECT_FALSE(view_.timer_running());
  EXPECT_FALSE(fs::exists(files_.log_path));
}

TEST_F(MainFormTest, BoxClickFiltersWithoutScanningAndRefreshScans) {
  auto form = MakeForm(0);
  form->FormCreate();
  const int scans = source_.scans;
  DriveBoxes boxes = view_.GetBoxes();
  boxes.unknown = true;
  view_.SetBoxes(boxes);
  form->CBVHDClick();
  EXPECT_EQ(source_.scans, scans);
  EXPECT_EQ(view_.lines().size(), 1u + 26u - 1u);  // all but the CD-ROM drive
  form->Button1Click();
  EXPECT_EQ(source_.scans, scans + 1);
}

TEST_F(MainFormTest, CloseWritesWhatTheWindowShows) {
  auto form = MakeForm(0);
  form->FormCreate();
  view_.SetBounds({5, 6, 700, 500});
  view_.SetReportFont({"Noto Mono", 14});
  ASSERT_TRUE(form->FormClose());
  ASSERT_NE(last_profile_, nullptr);
  const auto& v = last_profile_->values;
  EXPECT_EQ(v.at({"Window", "Left"}), "5");
  EXPECT_EQ(v.at({"Window", "Width"}), "700");
  EXPECT_EQ(v.at({"Font", "Name"}), "Noto Mono");
  EXPECT_EQ(v.at({"Font", "Size"}), "14");
  EXPECT_EQ(v.at({"SetUp", "ScanFixed"}), "1");
  EXPECT_EQ(last_profile_->written.size(), 11u);
}

TEST_F(MainFormTest, UnattendedRunWritesTheLogAndClosesItself) {
  profile_.values = {{{"SetUp", "ScanFixed"}, "0"}};
  auto form = MakeForm(1);
  EXPECT_EQ(RunHeadless(*form, view_), 0);
  EXPECT_TRUE(view_.minimized);
  EXPECT_EQ(ReadFile(files_.log_path), "Drive   Total       Used             Free\r\n");
  EXPECT_EQ(last_profile_->values.at({"Window", "Width"}), "450");
  EXPECT_TRUE(view_.errors.empty());
}

TEST_F(MainFormTest, SecondRunReplacesTheLog) {
  {
    std::ofstream old(files_.log_path, std::ios::binary);
    old << std::string(5000, 'x');
  }
  auto form = MakeForm(2);
  EXPECT_EQ(RunHeadless(*form, view_), 0);
  EXPECT_EQ(ReadFile(files_.log_path),
            "Drive   Total       Used             Free\r\n"
            " C:       3000k      2000k( 67%)      1000k( 33%)\r\n");
}

TEST_F(MainFormTest, LogThatCannotBeCreatedIsReportedAndTheRunStillEnds) {
  files_.log_path = (dir_.path() / "missing" / "QUORBEL.LOG").string();
  auto form = MakeForm(1);
  form->FormCreate();
  ASSERT_EQ(view_.errors.size(), 1u);
  EXPECT_EQ(view_.errors[0], "ﾌｧｲﾙ " + files_.log_path + " を作成できません.");
  EXPECT_FALSE(view_.timer_running()) << "the timer starts only after a written log";
  EXPECT_EQ(view_.lines().size(), 2u) << "the report is still filled";
  EXPECT_TRUE(form->FormClose());
  EXPECT_EQ(last_profile_->written.size(), 11u);
}

TEST_F(MainFormTest, HeadlessRunReportsFailuresInItsExitStatus) {
  files_.log_path = (dir_.path() / "missing" / "QUORBEL.LOG").string();
  auto form = MakeForm(1);
  EXPECT_EQ(RunHeadless(*form, view_), 1);
  EXPECT_EQ(last_profile_->written.size(), 11u);
}

TEST_F(MainFormTest, FailedSettingsWriteKeepsAnInteractiveWindowOnceOnly) {
  profile_.refuse_writes = true;
  auto form = MakeForm(0);
  form->FormCreate();
  EXPECT_FALSE(form->FormClose());
  ASSERT_EQ(view_.errors.size(), 1u);
  EXPECT_EQ(view_.errors[0], "/nowhere/QUORBEL.INI に書き込めません.");
  // The user closes again: the window goes, without a second box.
  EXPECT_TRUE(form->FormClose());
  EXPECT_EQ(view_.errors.size(), 1u);
}

TEST_F(MainFormTest, FailedSettingsWriteEndsAnUnattendedRunAfterOneBox) {
  profile_.refuse_writes = true;
  auto form = MakeForm(1);
  form->FormCreate();
  ASSERT_TRUE(view_.timer_running());
  form->Timer1Timer();
  EXPECT_FALSE(view_.timer_running());
  EXPECT_TRUE(view_.close_requested());
  EXPECT_TRUE(form->FormClose());
  EXPECT_EQ(view_.errors.size(), 1u);
}

// A network share that stopped answering, its box checked: REFRESH waits the
// program's deadline once, under the busy cursor, and the unattended run
// still writes its log.
class HungShareView : public RecordingView {
 public:
  explicit HungShareView(testing::FakeLetterWorkers& workers) : workers_(workers) {}
  void BeginBusy() override {
    RecordingView::BeginBusy();
    busy_from_ms = workers_.now_ms;
  }
  void EndBusy() override {
    RecordingView::EndBusy();
    busy_ms.push_back(workers_.now_ms - busy_from_ms);
  }
  std::int64_t busy_from_ms = 0;
  std::vector<std::int64_t> busy_ms;

 private:
  testing::FakeLetterWorkers& workers_;
};

TEST_F(MainFormTest, HungShareCostsTheDeadlineOnceAndIsReadErrorInTheLog) {
  source_['N'] = MountedDrive(kDriveRemote, 3000000, 1000000);
  source_['P'] = MountedDrive(kDriveRemote, 3000000, 1000000);
  testing::FakeLetterWorkers workers(source_);
  workers.Hang('N');
  workers.Hang('P');
  HungShareView view(workers);
  profile_.values = {{{"SetUp", "ScanRemote"}, "1"}};
  TForm1 form(view, workers, files_, 1,
              [this](const std::string&) { return std::make_unique<KeptProfile>(profile_); });
  form.FormCreate();
  form.Button1Click();  // REFRESH with both calls still stuck
  EXPECT_TRUE(form.FormClose());

  EXPECT_EQ(view.busy_ms, (std::vector<std::int64_t>{kAnswerDeadlineMs, 0}));
  EXPECT_EQ(kAnswerDeadlineMs, 5000);
  EXPECT_EQ(workers.starts['N' - 'A'], 1);
  EXPECT_EQ(ReadFile(files_.log_path),
            "Drive   Total       Used             Free\r\n"
            " C:       3000k      2000k( 67%)      1000k( 33%)\r\n"
            " N:  Disk Read Error\r\n"
            " P:  Disk Read Error\r\n");
}

}  // namespace
}  // namespace quorbel
