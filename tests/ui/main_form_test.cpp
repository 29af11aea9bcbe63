#include "ui/main_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "drives/fake_drive_source.h"
#include "drives/fake_letter_workers.h"
#include "settings/fake_profile.h"
#include "support/inline_letter_workers.h"
#include "support/scratch_dir.h"
#include "ui/headless_recorder.h"

namespace quorbel {
namespace {

namespace fs = std::filesystem;
using testing::FakeDriveSource;
using testing::FakeProfile;
using testing::InlineLetterWorkers;
using testing::MountedDrive;
using testing::WithProfiles;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A view that records what the logic asked of it.
class RecordingView : public testing::HeadlessRecorder {
 public:
  RecordingView() : HeadlessRecorder(std::tmpfile()) {}
  void BeginBusy() override { ++busy_begun; }
  void EndBusy() override { ++busy_ended; }
  void Minimize() override { minimized = true; }
  void ShowError(const std::string& text) override {
    errors.push_back(text);
    HeadlessRecorder::ShowError(text);
  }
  void ShowAlert(const std::string& text) override {
    alerts.push_back(text);
    HeadlessRecorder::ShowAlert(text);
  }
  void ShowNotice(const std::string& text) override {
    notices.push_back(text);
    HeadlessRecorder::ShowNotice(text);
  }
  int busy_begun = 0;
  int busy_ended = 0;
  bool minimized = false;
  std::vector<std::string> errors;
  std::vector<std::string> alerts;
  std::vector<std::string> notices;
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
  SectionLines ReadSection(std::string_view section) override { return kept_.ReadSection(section); }
  std::vector<std::string> SectionNames() override { return kept_.SectionNames(); }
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
                                    WithProfiles([this](const std::string& path) {
                                      opened_paths_.push_back(path);
                                      last_profile_ = &opened_profiles_.emplace_back(profile_);
                                      return std::make_unique<KeptProfile>(*last_profile_);
                                    }));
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
  EXPECT_TRUE(view_.GetBoxes()[kBoxCdrom]);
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
  boxes[kBoxUnknown] = true;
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
  EXPECT_EQ(RunHeadless(*form), 0);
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
  EXPECT_EQ(RunHeadless(*form), 0);
  EXPECT_EQ(ReadFile(files_.log_path),
            "Drive   Total       Used             Free\r\n"
            " C:       3000k      2000k( 67%)      1000k( 33%)\r\n");
}

TEST_F(MainFormTest, LogThatCannotBeCreatedIsReportedAndTheRunStillEnds) {
  files_.log_path = (dir_.path() / "missing" / "QUORBEL.LOG").string();
  auto form = MakeForm(1);
  form->FormCreate();
  ASSERT_EQ(view_.errors.size(), 1u);
  // The program's own text, then the file and the system's reason, in the
  // system's words (which differ between systems).
  const std::string said =
      "ﾌｧｲﾙ " + files_.log_path + " を作成できません. (" + files_.log_path + ": ";
  EXPECT_EQ(view_.errors[0].substr(0, said.size()), said);
  EXPECT_GT(view_.errors[0].size(), said.size() + 1) << "no reason";
  EXPECT_EQ(view_.errors[0].back(), ')');
  // Nobody is there to close the window of an unattended run.
  EXPECT_TRUE(view_.timer_running()) << "the run would wait for a person";
  EXPECT_EQ(view_.lines().size(), 2u) << "the report is still filled";
  EXPECT_TRUE(form->FormClose());
  EXPECT_EQ(last_profile_->written.size(), 11u);
}

TEST_F(MainFormTest, HeadlessRunReportsFailuresInItsExitStatus) {
  files_.log_path = (dir_.path() / "missing" / "QUORBEL.LOG").string();
  auto form = MakeForm(1);
  EXPECT_EQ(RunHeadless(*form), kExitUnknown);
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
  TForm1 form(view, workers, files_, 1, WithProfiles([this](const std::string&) {
                return std::make_unique<KeptProfile>(profile_);
              }));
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

// The fullness limit of scheduled runs, through the whole headless run: the
// status, the lines on stderr, and a log and settings untouched by it.
using StoredValues = std::map<std::pair<std::string, std::string>, std::string>;

// A hard disk of 100000 bytes with the given share used, as the report
// rounds it (the free share is truncated, the used share its complement).
testing::FakeDrive DiskUsed(int used_percent, DriveTypeCode type = kDriveFixed) {
  return MountedDrive(type, 100000, static_cast<std::uint64_t>(100 - used_percent) * 1000);
}

// A drive of the given type whose root cannot be reached: "Disk Read Error"
// when measured. With no_medium the source says it holds nothing (an empty
// card reader); without, it fails (a dying stick, a share whose server
// refuses).
testing::FakeDrive EmptyDrive(DriveTypeCode type, bool no_medium = false) {
  testing::FakeDrive drive;
  drive.type = type;
  drive.no_medium = no_medium;
  return drive;
}

struct FullnessCase {
  const char* name = "";
  StoredValues stored{};
  std::vector<std::pair<char, testing::FakeDrive>> drives{};
  int arguments = 1;
  bool refuse_settings_writes = false;
  int status = kExitOk;
  std::vector<std::string> alerts{};
  bool log_fails = false;  // the log's directory is missing
};

struct FullnessOutcome {
  int status;
  std::vector<std::string> alerts;
  std::string log;
  std::vector<ProfileEntry> written;
};

FullnessOutcome RunWithDrives(const FullnessCase& c, const StoredValues& stored) {
  const testing::ScratchDir dir;
  const ProgramFiles files{dir.File("QUORBEL.INI"),
                           c.log_fails ? dir.File("missing/QUORBEL.LOG") : dir.File("QUORBEL.LOG")};
  FakeDriveSource source;
  for (const auto& [letter, drive] : c.drives) source[letter] = drive;
  InlineLetterWorkers workers(source);
  FakeProfile profile;
  profile.values = stored;
  profile.refuse_writes = c.refuse_settings_writes;
  RecordingView view;
  TForm1 form(view, workers, files, c.arguments, WithProfiles([&profile](const std::string&) {
                return std::make_unique<KeptProfile>(profile);
              }));
  FullnessOutcome outcome{RunHeadless(form), view.alerts, "", profile.written};
  if (fs::exists(files.log_path)) outcome.log = ReadFile(files.log_path);
  return outcome;
}

TEST(FullnessAlertTest, ScheduledRunEndsWithTheAlertsOfListedDrives) {
  const StoredValues limit90 = {{{"Alert", "UsedPercent"}, "90"}};
  const std::vector<FullnessCase> cases = {
      {.name = "absent", .stored = {}, .drives = {{'C', DiskUsed(95)}}, .status = kExitOk},
      {.name = "zero",
       .stored = {{{"Alert", "UsedPercent"}, "0"}},
       .drives = {{'C', DiskUsed(95)}},
       .status = kExitOk},
      {.name = "over_100",
       .stored = {{{"Alert", "UsedPercent"}, "101"}},
       .drives = {{'C', DiskUsed(100)}},
       .status = kExitOk},
      {.name = "negative",
       .stored = {{{"Alert", "UsedPercent"}, "-5"}},
       .drives = {{'C', DiskUsed(95)}},
       .status = kExitOk},
      {.name = "not_a_number",
       .stored = {{{"Alert", "UsedPercent"}, "abc"}},
       .drives = {{'C', DiskUsed(95)}},
       .status = kExitOk},
      {.name = "empty",
       .stored = {{{"Alert", "UsedPercent"}, ""}},
       .drives = {{'C', DiskUsed(95)}},
       .status = kExitOk},
      {.name = "just_below", .stored = limit90, .drives = {{'C', DiskUsed(89)}}, .status = kExitOk},
      {.name = "at",
       .stored = limit90,
       .drives = {{'C', DiskUsed(90)}},
       .status = kExitWarning,
       .alerts = {"C: 90% used (limit 90%)"}},
      {.name = "above",
       .stored = limit90,
       .drives = {{'C', DiskUsed(93)}},
       .status = kExitWarning,
       .alerts = {"C: 93% used (limit 90%)"}},
      // Read as the other numbers are: truncated, blanks and exponents allowed.
      {.name = "fraction",
       .stored = {{{"Alert", "UsedPercent"}, "90.9"}},
       .drives = {{'C', DiskUsed(90)}},
       .status = kExitWarning,
       .alerts = {"C: 90% used (limit 90%)"}},
      {.name = "exponent",
       .stored = {{{"Alert", "UsedPercent"}, " 9e1 "}},
       .drives = {{'C', DiskUsed(89)}},
       .status = kExitOk},
      {.name = "limit_100_full",
       .stored = {{{"Alert", "UsedPercent"}, "100"}},
       .drives = {{'C', DiskUsed(100)}},
       .status = kExitWarning,
       .alerts = {"C: 100% used (limit 100%)"}},
      {.name = "limit_1_empty_disk",
       .stored = {{{"Alert", "UsedPercent"}, "1"}},
       .drives = {{'C', DiskUsed(0)}},
       .status = kExitOk},
      // A hard disk is measured whatever its box says, but listed only while
      // it is checked.
      {.name = "box_clear",
       .stored = {{{"Alert", "UsedPercent"}, "90"}, {{"SetUp", "ScanFixed"}, "0"}},
       .drives = {{'C', DiskUsed(99)}},
       .status = kExitOk},
      {.name = "unreadable_listed",
       .stored = {{{"Alert", "UsedPercent"}, "90"}, {{"SetUp", "ScanRemovable"}, "1"}},
       .drives = {{'C', DiskUsed(10)}, {'E', EmptyDrive(kDriveRemovable)}},
       .status = kExitCritical,
       .alerts = {"E: cannot be read (the system gave no figures)"}},
      // An empty card reader or optical drive is normal, limit or not.
      {.name = "no_medium_listed",
       .stored = {{{"Alert", "UsedPercent"}, "90"},
                  {{"SetUp", "ScanRemovable"}, "1"},
                  {{"SetUp", "ScanCDROM"}, "1"}},
       .drives = {{'C', DiskUsed(10)},
                  {'E', EmptyDrive(kDriveRemovable, true)},
                  {'F', EmptyDrive(kDriveCdrom, true)}},
       .status = kExitOk},
      {.name = "unreadable_not_listed",
       .stored = limit90,
       .drives = {{'C', DiskUsed(10)}, {'E', EmptyDrive(kDriveRemovable)}},
       .status = kExitOk},
      // A failing drive is critical whether or not a limit is set.
      {.name = "unreadable_without_limit",
       .stored = {{{"SetUp", "ScanRemovable"}, "1"}},
       .drives = {{'E', EmptyDrive(kDriveRemovable)}},
       .status = kExitCritical,
       .alerts = {"E: cannot be read (the system gave no figures)"}},
      {.name = "several_in_letter_order",
       .stored = {{{"Alert", "UsedPercent"}, "80"}, {{"SetUp", "ScanRemote"}, "1"}},
       .drives = {{'C', DiskUsed(85)},
                  {'D', DiskUsed(50)},
                  {'F', DiskUsed(80, kDriveRemote)},
                  {'G', MountedDrive(kDriveRemote, 0, 0)}},
       .status = kExitWarning,
       .alerts = {"C: 85% used (limit 80%)", "F: 80% used (limit 80%)",
                  "G: 100% used (limit 80%)"}},
      // The settings cannot be written: the drive's state still wins.
      {.name = "drive_state_wins_over_file_error",
       .stored = limit90,
       .drives = {{'C', DiskUsed(95)}},
       .refuse_settings_writes = true,
       .status = kExitWarning,
       .alerts = {"C: 95% used (limit 90%)"}},
      {.name = "file_error_alone",
       .stored = limit90,
       .drives = {{'C', DiskUsed(50)}},
       .refuse_settings_writes = true,
       .status = kExitUnknown},
      // A log that cannot be written (a full disk, a read-only file) loses
      // no alert: they are told before it is written.
      {.name = "log_fails",
       .stored = limit90,
       .drives = {{'C', DiskUsed(95)}},
       .status = kExitWarning,
       .alerts = {"C: 95% used (limit 90%)"},
       .log_fails = true},
      {.name = "log_and_settings_fail",
       .stored = {{{"Alert", "UsedPercent"}, "90"}, {{"SetUp", "ScanRemovable"}, "1"}},
       .drives = {{'C', DiskUsed(99)}, {'E', EmptyDrive(kDriveRemovable)}},
       .refuse_settings_writes = true,
       .status = kExitCritical,
       .alerts = {"C: 99% used (limit 90%)", "E: cannot be read (the system gave no figures)"},
       .log_fails = true},
      {.name = "interactive",
       .stored = limit90,
       .drives = {{'C', DiskUsed(95)}},
       .arguments = 0,
       .status = kExitOk},
  };
  for (const FullnessCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FullnessOutcome outcome = RunWithDrives(c, c.stored);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.alerts, c.alerts);
    for (const ProfileEntry& entry : outcome.written) EXPECT_NE(entry.section, "Alert");

    // The limit changes nothing else: the same run without it writes the
    // same log and the same settings.
    StoredValues without_limit = c.stored;
    without_limit.erase({"Alert", "UsedPercent"});
    const FullnessOutcome plain = RunWithDrives(c, without_limit);
    EXPECT_EQ(outcome.log, plain.log);
    EXPECT_EQ(outcome.written.size(), plain.written.size());
    for (const std::string& alert : plain.alerts) EXPECT_EQ(alert.find("used"), std::string::npos);
  }
}

TEST(FullnessAlertTest, LinesShowTheSharesTheAlertsCompare) {
  // 89.99% used: the line truncates the free share to 10% and shows 90%
  // used, so a limit of 90 must speak up, though used * 100 / total is 89.
  FullnessCase c{
      .name = "agree", .stored = {{{"Alert", "UsedPercent"}, "90"}}, .status = kExitWarning};
  c.drives = {{'C', MountedDrive(kDriveFixed, 10000000, 1001000)}};
  const FullnessOutcome outcome = RunWithDrives(c, c.stored);
  EXPECT_EQ(outcome.status, kExitWarning);
  EXPECT_NE(outcome.log.find(" C:      10000k      8999k( 90%)      1001k( 10%)\r\n"),
            std::string::npos)
      << outcome.log;
  EXPECT_EQ(outcome.alerts, std::vector<std::string>{"C: 90% used (limit 90%)"});
}

TEST(FullnessAlertTest, DriveWithoutAnAnswerInTimeCannotBeRead) {
  const testing::ScratchDir dir;
  const ProgramFiles files{dir.File("QUORBEL.INI"), dir.File("QUORBEL.LOG")};
  FakeDriveSource source;
  source['C'] = DiskUsed(10);
  source['N'] = DiskUsed(10, kDriveRemote);
  testing::FakeLetterWorkers workers(source);
  workers.Hang('N');
  FakeProfile profile;
  profile.values = {{{"Alert", "UsedPercent"}, "95"}, {{"SetUp", "ScanRemote"}, "1"}};
  RecordingView view;
  TForm1 form(view, workers, files, 1, WithProfiles([&profile](const std::string&) {
                return std::make_unique<KeptProfile>(profile);
              }));
  EXPECT_EQ(RunHeadless(form), kExitCritical);
  EXPECT_EQ(view.alerts, std::vector<std::string>{"N: cannot be read (no answer within 5 s)"});
}

// Drives that come and go while the window is open: a burst of notices
// gives one rescan a moment later, which shows what REFRESH would, under the
// same busy cursor; nothing is measured before the wait is over.
// Alerts are told the moment the drives are judged, before either file is
// touched: whatever then happens to the files, they have been said.
class FilesWatchingView : public RecordingView {
 public:
  FilesWatchingView(std::string log_path, const FakeProfile& profile)
      : log_path_(std::move(log_path)), profile_(profile) {}
  void ShowAlert(const std::string& text) override {
    files_untouched_at_alert.push_back(!fs::exists(log_path_) && profile_.written.empty());
    RecordingView::ShowAlert(text);
  }
  std::vector<bool> files_untouched_at_alert;

 private:
  std::string log_path_;
  const FakeProfile& profile_;
};

TEST(FullnessAlertTest, AlertsAreToldBeforeAnyFileIsWritten) {
  const testing::ScratchDir dir;
  const ProgramFiles files{dir.File("QUORBEL.INI"), dir.File("QUORBEL.LOG")};
  FakeDriveSource source;
  source['C'] = DiskUsed(97);
  source['D'] = DiskUsed(98);
  InlineLetterWorkers workers(source);
  FakeProfile profile;
  profile.values = {{{"Alert", "UsedPercent"}, "90"}};
  FilesWatchingView view(files.log_path, profile);
  TForm1 form(view, workers, files, 1, WithProfiles([&profile](const std::string&) {
                return std::make_unique<KeptProfile>(profile);
              }));
  EXPECT_EQ(RunHeadless(form), kExitWarning);
  EXPECT_EQ(view.files_untouched_at_alert, (std::vector<bool>{true, true}));
  EXPECT_TRUE(fs::exists(files.log_path));
  EXPECT_FALSE(profile.written.empty());
}

// Workers whose system refuses what measuring some letters takes (no
// descriptor, no process to spare), as LinuxLetterWorkers answer then.
class RefusingLetterWorkers : public InlineLetterWorkers {
 public:
  RefusingLetterWorkers(DriveSource& source, std::map<char, std::string> refused)
      : InlineLetterWorkers(source), refused_(std::move(refused)) {}
  std::optional<AnsweredLetter> WaitForAnswer(std::int64_t deadline_ms) override {
    std::optional<AnsweredLetter> answered = InlineLetterWorkers::WaitForAnswer(deadline_ms);
    if (!answered) return answered;
    const auto refused = refused_.find(static_cast<char>('A' + answered->index));
    if (refused != refused_.end() && answered->answer.measured) {
      answered->answer.facts = DriveFacts{};  // never asked: unreadable
      answered->answer.unmeasured_reason = refused->second;
    }
    return answered;
  }

 private:
  std::map<char, std::string> refused_;
};

// A system limit is no dead drive: the run says which drive it could not
// measure and why, raises no alert for it, and ends with UNKNOWN unless a
// drive that was measured is at a level (the measured drives are judged as
// ever, and a drive's state wins).
TEST(FullnessAlertTest, DrivesTheSystemGaveNoMeansToMeasureAreErrorsNotAlerts) {
  struct Case {
    const char* name;
    std::map<char, std::string> refused;
    int arguments;
    int status;
    std::vector<std::string> errors;
    std::vector<std::string> alerts;
  };
  const Case cases[] = {
      {"none",
       {},
       1,
       kExitCritical,
       {},
       {"C: 95% used (limit 90%)", "N: cannot be read (the system gave no figures)"}},
      {"pipe",
       {{'M', "pipe2: Too many open files"}},
       1,
       kExitCritical,
       {"M: cannot be measured (pipe2: Too many open files)"},
       {"C: 95% used (limit 90%)", "N: cannot be read (the system gave no figures)"}},
      {"both",
       {{'M', "fork: Resource temporarily unavailable"}, {'N', "open: Too many open files"}},
       1,
       kExitWarning,
       {"M: cannot be measured (fork: Resource temporarily unavailable)",
        "N: cannot be measured (open: Too many open files)"},
       {"C: 95% used (limit 90%)"}},
      {"no_drive_measured",
       {{'C', "pipe2: Too many open files"},
        {'M', "pipe2: Too many open files"},
        {'N', "pipe2: Too many open files"}},
       1,
       kExitUnknown,
       {"C: cannot be measured (pipe2: Too many open files)",
        "M: cannot be measured (pipe2: Too many open files)",
        "N: cannot be measured (pipe2: Too many open files)"},
       {}},
      // The window shows the line and says nothing: REFRESH tries again.
      {"interactive", {{'M', "pipe2: Too many open files"}}, 0, kExitOk, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::ScratchDir dir;
    const ProgramFiles files{dir.File("QUORBEL.INI"), dir.File("QUORBEL.LOG")};
    FakeDriveSource source;
    source['C'] = DiskUsed(95);
    source['M'] = DiskUsed(10, kDriveRemote);
    source['N'] = EmptyDrive(kDriveRemote);  // a dead share
    RefusingLetterWorkers workers(source, c.refused);
    FakeProfile profile;
    profile.values = {{{"Alert", "UsedPercent"}, "90"}, {{"SetUp", "ScanRemote"}, "1"}};
    RecordingView view;
    TForm1 form(view, workers, files, c.arguments, WithProfiles([&profile](const std::string&) {
                  return std::make_unique<KeptProfile>(profile);
                }));
    if (c.arguments > 0) {
      EXPECT_EQ(RunHeadless(form), c.status);
    } else {
      form.FormCreate();
      EXPECT_TRUE(form.FormClose());
      EXPECT_EQ(form.ExitStatus(), c.status);
    }
    EXPECT_EQ(view.errors, c.errors);
    EXPECT_EQ(view.alerts, c.alerts);
    for (const auto& [letter, reason] : c.refused) {
      const std::string line = std::string(" ") + letter + ":  Disk Read Error";
      EXPECT_NE(std::find(view.lines().begin(), view.lines().end(), line), view.lines().end())
          << line;
    }
  }
}

TEST_F(MainFormTest, DriveChangesGiveOneRescanLikeRefresh) {
  auto form = MakeForm(0);
  form->FormCreate();
  EXPECT_TRUE(view_.following_drive_changes());
  const int scans = source_.scans;
  const int busy = view_.busy_begun;
  source_['E'] = MountedDrive(kDriveFixed, 8000000, 4000000);
  for (int notice = 0; notice < 5; ++notice) form->DrivesChanged();
  EXPECT_TRUE(view_.rescan_timer_running());
  EXPECT_EQ(source_.scans, scans) << "measured before the burst was over";

  form->RescanTimer();
  EXPECT_EQ(source_.scans, scans + 1);
  EXPECT_EQ(view_.busy_begun, busy + 1);
  EXPECT_EQ(view_.busy_ended, view_.busy_begun);
  EXPECT_FALSE(view_.rescan_timer_running());
  const std::vector<std::string> rescanned = view_.lines();
  ASSERT_EQ(rescanned.size(), 3u);  // the CD-ROM drive's box is clear
  EXPECT_EQ(rescanned[2], " E:       8000k      4000k( 50%)      4000k( 50%)");
  form->Button1Click();
  EXPECT_EQ(view_.lines(), rescanned);

  // A late tick with nothing changed since measures nothing.
  const int after = source_.scans;
  form->RescanTimer();
  EXPECT_EQ(source_.scans, after);
}

// REFRESH while the wait runs sees the change itself: no second scan after.
TEST_F(MainFormTest, RefreshDuringTheWaitMakesTheRescanNeedless) {
  auto form = MakeForm(0);
  form->FormCreate();
  form->DrivesChanged();
  form->Button1Click();
  EXPECT_FALSE(view_.rescan_timer_running());
  const int scans = source_.scans;
  form->RescanTimer();
  EXPECT_EQ(source_.scans, scans);
}

TEST_F(MainFormTest, UnattendedRunTakesNoNoticeOfDriveChanges) {
  auto form = MakeForm(1);
  form->FormCreate();
  EXPECT_FALSE(view_.following_drive_changes());
  const int scans = source_.scans;
  form->DrivesChanged();
  EXPECT_FALSE(view_.rescan_timer_running());
  form->RescanTimer();
  EXPECT_EQ(source_.scans, scans);
}

// A modal box may pump events while a scan runs, delivering a notice and
// the end of the wait: no scan starts inside the one under way; the rescan
// comes once it is over.
class PumpingView : public RecordingView {
 public:
  void BeginBusy() override {
    RecordingView::BeginBusy();
    if (form == nullptr || !pump) return;
    pump = false;
    form->DrivesChanged();
    form->RescanTimer();
  }
  TForm1* form = nullptr;
  bool pump = false;
};

TEST_F(MainFormTest, NoRescanStartsWhileAScanRuns) {
  PumpingView view;
  TForm1 form(view, workers_, files_, 0, WithProfiles([this](const std::string&) {
                return std::make_unique<KeptProfile>(profile_);
              }));
  view.form = &form;
  form.FormCreate();
  const int scans = source_.scans;
  view.pump = true;
  form.Button1Click();
  EXPECT_EQ(source_.scans, scans + 1);
  EXPECT_EQ(view.busy_begun, view.busy_ended);
  EXPECT_TRUE(view.rescan_timer_running()) << "the change during the scan was forgotten";
  form.RescanTimer();
  EXPECT_EQ(source_.scans, scans + 2);
}

// A disk too full to take the log is judged all the same: its state is the
// run's status, and the file error is said beside it.
TEST(FullnessAlertTest, CriticalDriveWinsOverALogThatCannotBeWritten) {
  const testing::ScratchDir dir;
  const ProgramFiles files{dir.File("QUORBEL.INI"), dir.File("missing/QUORBEL.LOG")};
  FakeDriveSource source;
  source['C'] = DiskUsed(99);
  InlineLetterWorkers workers(source);
  FakeProfile profile;
  profile.values = {{{"Alert", "CriticalUsedPercent"}, "98"}, {{"Alert", "FreeBelow"}, "5"}};
  RecordingView view;
  TForm1 form(view, workers, files, 1, WithProfiles([&profile](const std::string&) {
                return std::make_unique<KeptProfile>(profile);
              }));
  EXPECT_EQ(RunHeadless(form), kExitCritical);
  EXPECT_EQ(view.alerts, std::vector<std::string>{"C: 99% used (critical limit 98%)"});
  EXPECT_EQ(view.notices, std::vector<std::string>{
                              "[Alert] FreeBelow=5: not a size such as 100G; that limit is off"});
  ASSERT_EQ(view.errors.size(), 1u);
  const RunOutcome outcome = form.Outcome();
  EXPECT_EQ(outcome.result, CheckResult::kCritical);
  // The limit that could not be read, then the file's error: the
  // monitoring outputs say it in English, whatever the box says, with the
  // system's reason after the file.
  ASSERT_EQ(outcome.problems.size(), 2u);
  EXPECT_EQ(outcome.problems[0], view.notices[0]);
  const std::string problem = "cannot create " + files.log_path + " (";
  EXPECT_EQ(outcome.problems[1].substr(0, problem.size()), problem) << outcome.problems[1];
  EXPECT_EQ(outcome.problems[1].back(), ')');
  EXPECT_NE(view.errors[0], outcome.problems[1]);
  const std::string status = CheckStatusText(outcome);
  EXPECT_EQ(status.rfind("QUORBEL CRITICAL - C: 99% used, 1 kB free, " + view.notices[0] + ", " +
                             outcome.problems[1] + " | ",
                         0),
            0u)
      << status;
}

// A limit the program cannot read is off for the run, and a monitor is told
// so in the problems it reads: otherwise a typo means no alert, ever. The
// status stays what the other limits make it.
TEST(FullnessAlertTest, LimitsThatCannotBeReadAreAmongTheProblems) {
  const struct {
    const char* name;
    StoredValues stored;
    int used_share;  // of C:
    bool log_fails;
    CheckResult result;
    std::vector<std::string> problems;  // the file's error stands as "<log error>"
  } cases[] = {
      {"a share that is a word",
       {{{"Alert", "UsedPercent"}, "high"}},
       95,
       false,
       CheckResult::kOk,
       {"[Alert] UsedPercent=high: not a share from 1 to 100; that limit is off"}},
      {"a floor without a unit, beside a limit that holds",
       {{{"Alert", "UsedPercent"}, "90"}, {{"Alert C:", "CriticalFreeBelow"}, "100"}},
       95,
       false,
       CheckResult::kWarning,
       {"[Alert C:] CriticalFreeBelow=100: not a size such as 100G; that limit is off"}},
      {"before the log's error",
       {{{"Alert", "CriticalUsedPercent"}, "101"}},
       50,
       true,
       CheckResult::kUnknown,
       {"[Alert] CriticalUsedPercent=101: not a share from 1 to 100; that limit "
        "is off",
        "<log error>"}},
      {"every limit read", {{{"Alert", "UsedPercent"}, "90"}}, 50, false, CheckResult::kOk, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::ScratchDir dir;
    const ProgramFiles files{dir.File("QUORBEL.INI"),
                             dir.File(c.log_fails ? "missing/QUORBEL.LOG" : "QUORBEL.LOG")};
    FakeDriveSource source;
    source['C'] = DiskUsed(c.used_share);
    InlineLetterWorkers workers(source);
    FakeProfile profile;
    profile.values = c.stored;
    RecordingView view;
    TForm1 form(view, workers, files, 1, WithProfiles([&profile](const std::string&) {
                  return std::make_unique<KeptProfile>(profile);
                }));
    RunHeadless(form);
    const RunOutcome outcome = form.Outcome();
    EXPECT_EQ(outcome.result, c.result);
    std::vector<std::string> problems = outcome.problems;
    for (std::string& problem : problems) {
      if (problem.starts_with("cannot create ")) problem = "<log error>";
    }
    EXPECT_EQ(problems, c.problems);
    // Both outputs carry every one of them.
    const std::string status = CheckStatusText(outcome);
    const std::string json = JsonReport(outcome);
    for (const std::string& problem : outcome.problems) {
      EXPECT_NE(status.find(problem), std::string::npos) << status;
      EXPECT_NE(json.find(JsonString(problem)), std::string::npos) << json;
    }
  }
}

}  // namespace
}  // namespace quorbel
