// The check over drive letters and volumes mounted in a folder (Windows),
// through the drive source's and the volume source's seams: which drives it
// covers and by what name, what the command line selects, which levels
// judge them and how long it waits.
#include "app/drive_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drives/fake_drive_source.h"
#include "drives/fake_letter_workers.h"
#include "drives/fake_volume_source.h"
#include "settings/fake_profile.h"
#include "support/inline_letter_workers.h"

namespace quorbel {
namespace {

using testing::FakeDrive;
using testing::FakeDriveSource;
using testing::FakeLetterWorkers;
using testing::FakeVolumeSource;
using testing::InlineLetterWorkers;
using testing::MountedDrive;

// A decimal gigabyte, as the G of a free floor is: 8 * kGB free lies below 9G and above 5G.
constexpr std::uint64_t kGB = 1000 * 1000 * 1000;

// A drive that exists but holds no medium. A default run leaves it out; naming its root or
// including its kind brings it back.
FakeDrive Empty(DriveTypeCode type) {
  FakeDrive drive;
  drive.type = type;
  drive.no_medium = true;
  return drive;
}

// C: a fixed disk 92% used, D: nothing, E: a stick, F: an empty card
// reader, G: an empty optical drive, H: a share, I: a RAM disk; one volume
// mounted in a folder and one mounted nowhere.
struct Machine {
  FakeDriveSource drives;
  FakeVolumeSource volumes;
  Machine() {
    drives['C'] = MountedDrive(kDriveFixed, 100 * kGB, 8 * kGB);
    drives['E'] = MountedDrive(kDriveRemovable, 16 * kGB, 12 * kGB);
    drives['F'] = Empty(kDriveRemovable);
    drives['G'] = Empty(kDriveCdrom);
    drives['H'] = MountedDrive(kDriveRemote, 500 * kGB, 400 * kGB);
    drives['I'] = MountedDrive(kDriveRamDisk, 1 * kGB, kGB / 2);
    volumes.volumes = {{"C:\\"}, {"C:\\Mnt\\Archive\\"}, {}};
    VolumeAnswer archive;
    archive.answered = true;
    archive.measured = true;
    archive.type = kDriveFixed;
    // 180 of 200 GB used makes 90%, with 20 GB free; the level tests below rely on both figures.
    archive.space = {200 * kGB, 20 * kGB, 20 * kGB, 0, 0};
    volumes.answers["C:\\Mnt\\Archive\\"] = archive;
  }
};

// Puts --json first because a run without an output option lets words such as -q pass without an
// error. With it, a mistyped option in a test fails the expectation here instead of being ignored.
MonitorOptions Options(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "--json");
  MonitorOptions options = ParseMonitorArguments(arguments);
  EXPECT_EQ(options.error, "");
  return options;
}

// The machine comes by reference, so a test can read the calls its fakes counted once the check is
// over.
RunOutcome Check(Machine& machine, const std::vector<std::string>& arguments,
                 const AlertLimits& limits = {}) {
  InlineLetterWorkers workers(machine.drives);
  return CheckDrives(workers, machine.volumes, limits, Options(arguments));
}

std::vector<std::string> Names(const RunOutcome& outcome) {
  std::vector<std::string> names;
  for (const DriveVerdict& verdict : outcome.verdicts) names.push_back(verdict.name);
  return names;
}

// The pointer leads into outcome.verdicts, so it lasts no longer than the outcome. It is null when
// no verdict has exactly this name, trailing backslash and case included.
const DriveVerdict* Find(const RunOutcome& outcome, const std::string& name) {
  for (const DriveVerdict& verdict : outcome.verdicts) {
    if (verdict.name == name) return &verdict;
  }
  return nullptr;
}

TEST(DriveCheck, NamesEachDriveByItsRootAndEachFolderVolumeByItsFolder) {
  Machine machine;
  const RunOutcome outcome = Check(machine, {});
  EXPECT_EQ(Names(outcome),
            (std::vector<std::string>{"C:\\", "E:\\", "H:\\", "I:\\", "C:\\Mnt\\Archive\\"}));
  ASSERT_NE(Find(outcome, "C:\\"), nullptr);
  EXPECT_EQ(Find(outcome, "C:\\")->letter, 'C');
  // Zero stands for no letter; the JSON shows it as null.
  EXPECT_EQ(Find(outcome, "C:\\Mnt\\Archive\\")->letter, 0);
  // The JSON carries the root as the name and the letter beside it.
  const std::string json = JsonReport(outcome);
  EXPECT_NE(json.find("\"name\": \"C:\\\\\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"letter\": \"C\""), std::string::npos) << json;
  // Performance data are labelled by the same names.
  const std::string status = CheckStatusText(outcome);
  EXPECT_NE(status.find("'C:\\'="), std::string::npos) << status;
  EXPECT_NE(status.find("'C:\\Mnt\\Archive\\'="), std::string::npos) << status;
  // Verdicts with a letter and no name are labelled without the backslash, so this catches a
  // verdict that lost its name.
  EXPECT_EQ(status.find("'C:'="), std::string::npos) << status;
}

TEST(DriveCheck, AFolderVolumeThatFailsIsCriticalInTheSystemsWords) {
  Machine machine;
  machine.volumes.volumes.push_back({"C:\\Broken\\"});
  VolumeAnswer broken;
  // Answered but not marked as measured: the system replied, and its reply was an error. The
  // reason then appears in parentheses after "cannot be read".
  broken.answered = true;
  broken.type = kDriveFixed;
  broken.reason = "Access is denied.";
  machine.volumes.answers["C:\\Broken\\"] = broken;
  const RunOutcome outcome = Check(machine, {});
  EXPECT_EQ(outcome.result, CheckResult::kCritical);
  const std::string status = CheckStatusText(outcome);
  // Searching backwards from position 0 can match at the very start alone, so this is a prefix
  // test; performance data may follow.
  EXPECT_EQ(status.rfind("QUORBEL CRITICAL - C:\\Broken\\ cannot be read (Access is denied.)", 0),
            0u)
      << status;
  // The measured volumes keep their figures beside it.
  EXPECT_NE(status.find("'C:\\Mnt\\Archive\\'="), std::string::npos) << status;
  const std::string json = JsonReport(outcome);
  EXPECT_NE(json.find("\"name\": \"C:\\\\Broken\\\\\", \"letter\": null"), std::string::npos)
      << json;
}

TEST(DriveCheck, KindsCoveredByDefaultAndOnTheCommandLine) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"the defaults: no empty drive, the share included",
       {},
       {"C:\\", "E:\\", "H:\\", "I:\\", "C:\\Mnt\\Archive\\"}},
      {"empty optical drives asked for",
       {"--include-type", "cdrom"},
       {"C:\\", "E:\\", "G:\\", "H:\\", "I:\\", "C:\\Mnt\\Archive\\"}},
      {"shares and RAM disks left out",
       {"--exclude-type", "REMOTE", "--exclude-type=ramdisk"},
       {"C:\\", "E:\\", "C:\\Mnt\\Archive\\"}},
      {"fixed disks left out, folders' volumes with them",
       {"--exclude-type", "fixed"},
       {"E:\\", "H:\\", "I:\\"}},
      {"a glob, any case", {"--exclude-path", "c:\\mnt\\*", "--exclude-path", "?:\\"}, {}},
      {"a glob of one root",
       {"--exclude-path", "h:\\"},
       {"C:\\", "E:\\", "I:\\", "C:\\Mnt\\Archive\\"}},
  };
  for (const Case& c : cases) {
    Machine machine;
    const RunOutcome outcome = Check(machine, c.arguments);
    EXPECT_EQ(Names(outcome), c.names) << c.what;
  }
}

// Exclusion has to come before measuring, or a share left out because it hangs would still hold up
// the run. The call counters show the order: none for H: by its kind, none for E: by its path, one
// for C:, which stays in.
TEST(DriveCheck, ADriveLeftOutIsNeverAskedForItsSpace) {
  Machine machine;
  Check(machine,
        {"--exclude-type", "remote", "--exclude-path", "E:\\", "--exclude-path", "C:\\Mnt\\*"});
  EXPECT_EQ(machine.drives.reach_calls['H' - 'A'], 0);
  EXPECT_EQ(machine.drives.reach_calls['E' - 'A'], 0);
  EXPECT_EQ(machine.drives.reach_calls['C' - 'A'], 1);
  EXPECT_TRUE(machine.volumes.asked.empty());
}

TEST(DriveCheck, PathsNameRootsAndFoldersAndWhatIsNotMountedIsCritical) {
  struct Case {
    const char* what;
    std::vector<std::string> paths;
    std::vector<std::string> names;
    CheckResult result;
  };
  const Case cases[] = {
      {"a root in any spelling", {"e:/"}, {"E:\\"}, CheckResult::kOk},
      {"a root without its slash", {"E:"}, {"E:\\"}, CheckResult::kOk},
      {"a folder without its trailing slash",
       {"c:\\mnt\\archive"},
       {"C:\\Mnt\\Archive\\"},
       CheckResult::kOk},
      {"in the order named, each once", {"H:\\", "E:\\", "h:"}, {"H:\\", "E:\\"}, CheckResult::kOk},
      {"a letter with no drive", {"D:\\"}, {"D:\\"}, CheckResult::kCritical},
      {"a folder that is no volume's", {"C:\\Mnt"}, {"C:\\Mnt"}, CheckResult::kCritical},
      {"an empty drive named is covered, and normal", {"G:\\"}, {"G:\\"}, CheckResult::kOk},
  };
  for (const Case& c : cases) {
    Machine machine;
    std::vector<std::string> arguments;
    // One -p for each path; the verdicts come back in this order.
    for (const std::string& path : c.paths) {
      arguments.push_back("-p");
      arguments.push_back(path);
    }
    const RunOutcome outcome = Check(machine, arguments);
    EXPECT_EQ(Names(outcome), c.names) << c.what;
    EXPECT_EQ(outcome.result, c.result) << c.what;
    for (const DriveVerdict& verdict : outcome.verdicts) {
      if (verdict.state == DriveState::kError) {
        EXPECT_EQ(verdict.reason, "not mounted") << c.what;
        EXPECT_FALSE(verdict.df.has_value()) << c.what;  // never another drive's figures
      }
    }
  }
}

TEST(DriveCheck, OnlyTheNamedPlacesAreTouched) {
  Machine machine;
  Check(machine, {"-p", "E:\\"});
  // Goes over every letter, so a stray call to C: or to the share H: fails as surely as a missing
  // one to E:, which has index 4.
  for (std::uint8_t index = 0; index < DriveCount; ++index) {
    EXPECT_EQ(machine.drives.reach_calls[index], index == 'E' - 'A' ? 1 : 0)
        << static_cast<char>('A' + index);
  }
  EXPECT_TRUE(machine.volumes.asked.empty());
}

TEST(DriveCheck, TheCommandLineLevelsWinOverTheFiles) {
  // C: is 92% used with 8 GB free; [Alert C:] warns at 95%, [Alert] at 50%.
  testing::FakeProfile file;
  file.values[{"Alert", "UsedPercent"}] = "50";
  file.values[{"Alert C:", "UsedPercent"}] = "95";
  const AlertLimits limits = ReadAlertLimits(file);
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    DriveState c_state;
    DriveState archive_state;  // 90% used, 20 GB free: the [Alert] levels
  };
  // C: has 92% used and 8 GB free, the archive 90% and 20 GB. Without options C: stays under its
  // 95% while the archive is over 50%. With -w 91% both files' levels give way: C: warns, the
  // archive does not. With -c 10G only C: is below the floor, and the archive still warns by the
  // file's 50%, since the warning level was not replaced. With -w 91% and -w 5G the share is
  // reached on C:, but 8 GB is not below 5 GB, so it stays OK.
  const Case cases[] = {
      {"the file's levels: its letter's own for C:", {}, DriveState::kOk, DriveState::kWarning},
      {"a share on the command line", {"-w", "91%"}, DriveState::kWarning, DriveState::kOk},
      {"a critical floor", {"-c", "10G"}, DriveState::kCritical, DriveState::kWarning},
      {"share and floor: both must hold",
       {"-w", "91%", "-w", "5G"},
       DriveState::kOk,
       DriveState::kOk},
      {"share and floor, both reached",
       {"-c", "91%", "--critical=9G"},
       DriveState::kCritical,
       DriveState::kWarning},
  };
  for (const Case& c : cases) {
    Machine machine;
    std::vector<std::string> arguments = c.arguments;
    // The paths go in last and in a fixed order, which makes verdicts[0] the drive C: and
    // verdicts[1] the archive.
    arguments.insert(arguments.end(), {"-p", "C:\\", "-p", "C:\\Mnt\\Archive"});
    const RunOutcome outcome = Check(machine, arguments, limits);
    // Must stop the test on failure, because the next lines index both verdicts.
    ASSERT_EQ(outcome.verdicts.size(), 2u) << c.what;
    EXPECT_EQ(outcome.verdicts[0].state, c.c_state) << c.what;
    EXPECT_EQ(outcome.verdicts[1].state, c.archive_state) << c.what;
  }
}

TEST(DriveCheck, TheDeadlineIsTheCommandLinesForLettersAndFoldersAlike) {
  for (const int seconds : {1, 5, 3}) {
    Machine machine;
    // These workers keep their own time in now_ms, so the length of the wait can be compared
    // exactly.
    FakeLetterWorkers workers(machine.drives);
    // A drive that does not answer forces the check to use up its whole deadline; without it the
    // clock would stop earlier.
    workers.Hang('H');
    // 900 ms lies within the shortest deadline tried, 1 s, so E: has to be measured in each round.
    workers.AnswerAfter('E', 900);
    std::vector<std::string> arguments;
    // The round of 5 passes no -t and so tests the default timeout.
    if (seconds != 5) arguments = {"-t", std::to_string(seconds)};
    const RunOutcome outcome = CheckDrives(workers, machine.volumes, {}, Options(arguments));
    EXPECT_EQ(workers.now_ms, seconds * 1000) << seconds;
    // The volume source gets the same limit in milliseconds as the letters, not what is left after
    // them.
    EXPECT_EQ(machine.volumes.deadline_ms, seconds * 1000) << seconds;
    const DriveVerdict* share = Find(outcome, "H:\\");
    ASSERT_NE(share, nullptr) << seconds;
    EXPECT_EQ(share->state, DriveState::kError) << seconds;
    EXPECT_EQ(share->reason, "cannot be read (no answer within " + std::to_string(seconds) + " s)");
    // The drive that answers within the deadline is measured, the others
    // are not held up by the one that hangs.
    ASSERT_NE(Find(outcome, "E:\\"), nullptr) << seconds;
    EXPECT_EQ(Find(outcome, "E:\\")->state, DriveState::kOk) << seconds;
    EXPECT_EQ(Find(outcome, "C:\\")->state, DriveState::kOk) << seconds;
    // One silent drive is enough to make the whole run critical, however well the others are.
    EXPECT_EQ(outcome.result, CheckResult::kCritical) << seconds;
  }
}

TEST(DriveCheck, KindWordsAndGlobs) {
  EXPECT_EQ(KindOfTypeWord("fixed"), kDriveFixed);
  EXPECT_EQ(KindOfTypeWord("CDROM"), kDriveCdrom);
  EXPECT_EQ(KindOfTypeWord("Remote"), kDriveRemote);
  EXPECT_EQ(KindOfTypeWord("ramdisk"), kDriveRamDisk);
  EXPECT_EQ(KindOfTypeWord("removable"), kDriveRemovable);
  EXPECT_EQ(KindOfTypeWord("unknown"), kDriveUnknown);
  // Filesystem names are no drive kinds on this platform, and a word has to match whole.
  EXPECT_EQ(KindOfTypeWord("ext4"), std::nullopt);
  EXPECT_EQ(KindOfTypeWord("hard disk"), std::nullopt);
  EXPECT_EQ(UnknownKindError(Options({"--include-type", "cdrom"})), "");
  // The parser itself accepts any word as a type, otherwise Options would report an error here.
  // Whether the word is a kind is found out in this separate step, which names the culprit.
  EXPECT_NE(UnknownKindError(Options({"--exclude-type", "nfs"})).find("'nfs'"), std::string::npos);

  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } globs[] = {
      {"*", "C:\\", true},
      {"?:\\", "Z:\\", true},
      {"?:\\", "C:\\Data\\", false},
      {"c:\\data\\*", "C:\\Data\\Old\\", true},
      {"C:\\*\\Old\\", "C:\\A\\B\\Old\\", true},
      {"C:\\*x", "C:\\abc", false},
      {"C:/Data/", "c:\\data\\", true},
      {"", "C:\\", false},
      {"*a*b", "xaybzb", true},
      {"*a*b", "xaybzc", false},
  };
  for (const auto& g : globs) {
    EXPECT_EQ(GlobMatches(g.pattern, g.name), g.matches) << g.pattern << " " << g.name;
  }
}

}  // namespace
}  // namespace quorbel
