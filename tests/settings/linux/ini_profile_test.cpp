#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include "messages/errors.h"
#include "settings/alert_limit.h"
#include "settings/linux/said_notes.h"
#include "settings/profile.h"
#include "settings/program_files.h"
#include "settings/remembered_letters.h"
#include "settings/settings.h"
#include "support/scratch_dir.h"

namespace quorbel {
namespace {

namespace fs = std::filesystem;

enum class Outcome { kHeld, kFailed, kCannotDropPrivileges };

// Permission checks mean nothing to root, so as root the check runs in a
// child that has become "nobody".
Outcome AsUnprivilegedUser(const std::function<bool()>& check) {
  if (::geteuid() != 0) return check() ? Outcome::kHeld : Outcome::kFailed;
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(60);  // a check that hangs must not outlive the test
    const bool dropped =
        ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
    ::_exit(!dropped ? 2 : check() ? 0 : 1);
  }
  int status = 0;
  if (child <= 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return Outcome::kFailed;
  }
  return WEXITSTATUS(status) == 0   ? Outcome::kHeld
         : WEXITSTATUS(status) == 2 ? Outcome::kCannotDropPrivileges
                                    : Outcome::kFailed;
}

#define EXPECT_HOLDS_UNPRIVILEGED(check)                                        \
  do {                                                                          \
    const Outcome outcome = AsUnprivilegedUser(check);                          \
    if (outcome == Outcome::kCannotDropPrivileges)                              \
      GTEST_SKIP() << "cannot become an unprivileged user to test permissions"; \
    EXPECT_EQ(outcome, Outcome::kHeld);                                         \
  } while (false)

bool ThrowsCannotWrite(const std::string& path) {
  try {
    WriteSettings(*OpenProfile(path), Settings{});
  } catch (const QuorbelError&) {
    return true;
  }
  return false;
}

class ProfileFileTest : public ::testing::Test {
 protected:
  // The scratch directory is reachable for the unprivileged child too.
  ProfileFileTest() : dir_(scratch_.path()), path_((dir_ / "QUORBEL.INI").string()) {}
  void Store(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string Stored() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  testing::ScratchDir scratch_;
  fs::path dir_;
  std::string path_;
};

TEST_F(ProfileFileTest, MissingFileReadsAsDefaultsAndCloseCreatesIt) {
  auto profile = OpenProfile(path_);
  const Settings settings = ReadSettings(*profile);
  EXPECT_EQ(settings, Settings{});
  WriteSettings(*profile, settings);
  EXPECT_EQ(Stored(),
            "[Font]\r\nSize=10\r\nName=Terminal\r\n"
            "[SetUp]\r\nScanFixed=1\r\nScanRemovable=0\r\nScanCDROM=0\r\nScanRemote=0\r\n"
            "ScanUnknown=0\r\n"
            "[Window]\r\nLeft=0\r\nTop=0\r\nWidth=450\r\nHeight=250\r\n");
}

TEST_F(ProfileFileTest, RoundTripKeepsCommentsAndForeignSections) {
  Store("; keep this comment\n[Printer]\nPort=LPT1\n\n[Font]\nName=Mono\nSize=12.9\n");
  auto profile = OpenProfile(path_);
  Settings settings = ReadSettings(*profile);
  EXPECT_EQ(settings.font, (ReportFont{"Mono", 12}));
  settings.bounds.left = 30;
  WriteSettings(*profile, settings);
  const std::string stored = Stored();
  // Written by hand with LF, and LF it stays.
  EXPECT_EQ(
      stored.rfind("; keep this comment\n[Printer]\nPort=LPT1\n\n[Font]\nName=Mono\nSize=12\n", 0),
      0u)
      << stored;
  EXPECT_NE(stored.find("\nLeft=30\n"), std::string::npos);
  EXPECT_EQ(stored.find('\r'), std::string::npos) << stored;
  EXPECT_EQ(ReadSettings(*OpenProfile(path_)), settings);
}

TEST_F(ProfileFileTest, HandAddedAlertSectionOutlivesEveryClose) {
  // The program never writes the limit: the user's section stays where it
  // was, as it was, and still reads back.
  Store("[Alert]\r\nUsedPercent=90\r\n[Font]\r\nName=Mono\r\n");
  auto profile = OpenProfile(path_);
  EXPECT_EQ(ReadAlertLimits(*profile).limits[2].warning.used_percent, 90);
  WriteSettings(*profile, ReadSettings(*profile));
  WriteSettings(*profile, ReadSettings(*profile));
  const std::string stored = Stored();
  EXPECT_EQ(stored.rfind("[Alert]\r\nUsedPercent=90\r\n[Font]\r\n", 0), 0u) << stored;
  EXPECT_EQ(stored.find("UsedPercent", 20), std::string::npos) << stored;
  EXPECT_EQ(ReadAlertLimits(*OpenProfile(path_)).limits[2].warning.used_percent, 90);
}

// A cron mail has to say what went wrong: each failure names the file and
// gives the system's reason after the program's own text.
TEST_F(ProfileFileTest, FailuresSayWhichFileAndWhy) {
  struct ReasonCase {
    const char* name;
    std::function<void(const fs::path& path)> arrange;
    const char* settings_reason;
    const char* log_reason;
  };
  const ReasonCase cases[] = {
      {"read-only file",
       [](const fs::path& path) {
         std::ofstream(path) << "[Font]\n";
         fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
       },
       "Permission denied", "Permission denied"},
      {"missing directory", [](const fs::path&) {}, "No such file or directory",
       "No such file or directory"},
      {"links in a loop",
       [](const fs::path& path) {
         fs::create_symlink(path.string() + ".b", path);
         fs::create_symlink(path, path.string() + ".b");
       },
       "Too many levels of symbolic links", "Too many levels of symbolic links"},
      {"a directory in the way", [](const fs::path& path) { fs::create_directory(path); },
       "not a regular file", "Is a directory"},
  };
  for (const ReasonCase& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::ScratchDir scratch;
    const fs::path path = std::string(c.name) == "missing directory"
                              ? scratch.path() / "gone" / "QUORBEL.INI"
                              : scratch.path() / "QUORBEL.INI";
    c.arrange(path);
    try {
      WriteSettings(*OpenProfile(path.string()), Settings{});
      ADD_FAILURE() << "no error";
    } catch (const QuorbelError& error) {
      EXPECT_EQ(std::string(error.what()), ErrorBoxText(CannotWriteMessage(path.string())) + " (" +
                                               path.string() + ": " + c.settings_reason + ")");
    }
    std::string reason;
    EXPECT_NE(ReplaceFileContents(path.string(), "report\r\n", &reason), ReplaceResult::kOk);
    EXPECT_EQ(reason, c.log_reason);
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()),
              std::string(c.name) == "missing directory" ? 0
              : std::string(c.name) == "links in a loop" ? 2
                                                         : 1)
        << "a temporary file was left";
  }
}

// The letters a Linux machine remembers go into the file without touching
// a byte of anything else in it, and the settings' own writes keep them.
TEST_F(ProfileFileTest, RememberedLettersLeaveEveryOtherLineAsItWas) {
  const struct {
    const char* name;
    std::string before;
    std::string after;  // once D: and E: are remembered
  } cases[] = {
      {"no file yet", "", "[Letters]\r\nD=/mnt/qa\r\nE=/mnt/qb\r\n"},
      {"other sections and hand-written lines",
       "; my settings\r\n[Printer]\r\nPort = LPT1 \r\n\r\n[Font]\r\nName=\"Mono\"\r\n",
       "; my settings\r\n[Printer]\r\nPort = LPT1 \r\n\r\n[Font]\r\nName=\"Mono\"\r\n"
       "[Letters]\r\nD=/mnt/qa\r\nE=/mnt/qb\r\n"},
      {"a section of letters among others",
       "[Font]\r\nName=Mono\r\n[letters]\r\n; pinned by hand\r\nQ = /mnt/backup\r\n\r\n"
       "[Window]\r\nLeft=3\r\n",
       "[Font]\r\nName=Mono\r\n[letters]\r\n; pinned by hand\r\nQ = /mnt/backup\r\n"
       "D=/mnt/qa\r\nE=/mnt/qb\r\n\r\n[Window]\r\nLeft=3\r\n"},
      {"a letter rewritten in place",
       "[Letters]\r\nE=/mnt/old (absent since 2025-01-01 00:00:00 UTC)\r\n; note\r\n[Font]\r\n",
       "[Letters]\r\nE=/mnt/qb\r\n; note\r\nD=/mnt/qa\r\n[Font]\r\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    std::filesystem::remove(path_);
    if (!test.before.empty()) Store(test.before);
    SettingsLetterMemory memory(OpenProfile(path_), nullptr);
    memory.Keep({{'D', "/mnt/qa", {}}, {'E', "/mnt/qb", {}}});
    EXPECT_EQ(Stored(), test.after);
    EXPECT_EQ(memory.Recall().size(), test.name == cases[2].name ? 3u : 2u);
    // The close writes the settings: the letters stay, unchanged.
    auto profile = OpenProfile(path_);
    WriteSettings(*profile, ReadSettings(*profile));
    const std::string closed = Stored();
    const std::size_t letters = closed.find("D=/mnt/qa\r\n");
    EXPECT_NE(letters, std::string::npos) << closed;
    EXPECT_EQ(closed.find("D=", letters + 1), std::string::npos) << closed;
  }
}

// What the user wrote is what they are shown: a refused line as written,
// with its letter in the case it has, a line without "=" too, each once.
TEST_F(ProfileFileTest, RefusedLettersAreQuotedAsWritten) {
  Store("[Letters]\r\ne = /mnt/qa\r\nF\r\nd=sdb\r\n  g=/mnt/qa  \r\n");
  std::vector<std::string> said;
  SettingsLetterMemory memory(OpenProfile(path_),
                              [&said](const std::string& text) { said.push_back(text); });
  for (int scan = 0; scan < 2; ++scan) {
    const std::vector<RememberedLetter> held = memory.Recall();
    ASSERT_EQ(held.size(), 2u);
    // As the drive source says of the second line naming one drive.
    memory.Complain({held[1], "/mnt/qa already has a letter on an earlier line; line ignored"});
  }
  const std::string file = path_ + ": [Letters] ";
  EXPECT_EQ(said, (std::vector<std::string>{
                      file + "F: no \"=\" between a letter and a drive; line ignored",
                      file + "d=sdb: names no mount point or /dev/disk link; line ignored",
                      file + "g=/mnt/qa: /mnt/qa already has a letter on an earlier line; "
                             "line ignored"}));
}

// A scheduled run says a refused line once after each change of the lines,
// not every time: what was said is noted outside the settings file, which
// stays as it was.
TEST_F(ProfileFileTest, RefusedLinesAreSaidOnceForEachChangeOfTheLines) {
  Store("[Letters]\r\nC=/data\r\nF\r\n");
  FileSaidNotes notes((dir_ / "said").string());
  // One run: a memory of its own over the file, said lines counted.
  const auto run = [&] {
    std::vector<std::string> said;
    SettingsLetterMemory memory(
        OpenProfile(path_), [&said](const std::string& text) { said.push_back(text); }, &notes);
    memory.Recall();
    memory.Recall();
    return said.size();
  };
  const std::string before = Stored();
  EXPECT_EQ(run(), 1u) << "first run";
  EXPECT_EQ(run(), 0u) << "the same lines again";
  EXPECT_EQ(Stored(), before);
  Store("[Letters]\r\nC=/data\r\nF\r\nE=/mnt/qb\r\n");
  EXPECT_EQ(run(), 1u) << "after a change";
  EXPECT_EQ(run(), 0u) << "and once only";
  // Without notes (no home to keep them in) every run says it.
  FileSaidNotes nowhere("");
  std::vector<std::string> said;
  for (int time = 0; time < 2; ++time) {
    SettingsLetterMemory memory(
        OpenProfile(path_), [&said](const std::string& text) { said.push_back(text); }, &nowhere);
    memory.Recall();
  }
  EXPECT_EQ(said.size(), 2u);
}

// The limits' sections as a user may get them wrong: what the reader passes
// over is said, with which one holds.
TEST_F(ProfileFileTest, LimitsPassedOverAreSaid) {
  const struct {
    const char* name;
    const char* text;
    std::vector<std::string> problems;
  } cases[] = {
      {"a second [Alert]",
       "[Alert]\nUsedPercent=90\n[Font]\n[alert]\nUsedPercent=80\n",
       {"[alert]: a second section of that name; the first one holds"}},
      {"a key twice",
       "[Alert F:]\nFreeBelow=10G\nfreebelow = 20G\nOther=1\nOther=2\n",
       {"[Alert F:] freebelow = 20G: freebelow a second time; the first, FreeBelow=10G, holds"}},
      {"a drive without its colon",
       "[Alert D]\nUsedPercent=90\n[Alerts]\n",
       {"[Alert D]: not a section of limits (one drive's are [Alert F:]); ignored"}},
      {"nothing wrong", "[Alert]\nUsedPercent=90\n[Alert F:]\nUsedPercent=95\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Store(c.text);
    auto profile = OpenProfile(path_);
    EXPECT_EQ(ReadAlertLimits(*profile).problems, c.problems);
  }
}

TEST_F(ProfileFileTest, LongTextValuesAreCutToWhatTheProfileHolds) {
  Store("[Font]\nName=" + std::string(5000, 'M') + "\n");
  EXPECT_EQ(ReadSettings(*OpenProfile(path_)).font.name, std::string(2047, 'M'));
}

TEST_F(ProfileFileTest, UnwritableDirectoryIsReportedAndTheOldFileSurvives) {
  Store("[Font]\nName=Old\n");
  fs::permissions(path_, fs::perms::all);
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  EXPECT_HOLDS_UNPRIVILEGED([&] { return ThrowsCannotWrite(path_); });
  EXPECT_EQ(Stored(), "[Font]\nName=Old\n");
}

TEST_F(ProfileFileTest, SettingsPathThatIsADirectoryReadsDefaultsAndFailsToWrite) {
  fs::create_directory(path_);
  auto profile = OpenProfile(path_);
  EXPECT_EQ(ReadSettings(*profile), Settings{});
  EXPECT_THROW(WriteSettings(*profile, Settings{}), QuorbelError);
  EXPECT_TRUE(fs::is_directory(path_));
}

TEST_F(ProfileFileTest, UnreadableFileIsNeverOverwritten) {
  Store("[Font]\nName=Secret\n");
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
  if (::geteuid() == 0) ::chown(path_.c_str(), 0, 0);
  EXPECT_HOLDS_UNPRIVILEGED([&] { return ThrowsCannotWrite(path_); });
  EXPECT_EQ(Stored(), "[Font]\nName=Secret\n");
}

TEST_F(ProfileFileTest, ReplaceLeavesNoTemporaryFilesAndKeepsTheMode) {
  Store("old");
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(ReplaceFileContents(path_, "new"), ReplaceResult::kOk);
  EXPECT_EQ(Stored(), "new");
  EXPECT_EQ(fs::status(path_).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  EXPECT_EQ(ReplaceFileContents((dir_ / "no" / "such").string(), "x"),
            ReplaceResult::kCannotCreate);
}

// The two files the program replaces: the settings through the profile, the
// log straight through the replacement.
enum class Kind { kSettings, kLog };

// Writes a text naming marker through path, as the program writes that kind
// of file. True when the write was accepted.
bool WriteThrough(Kind kind, const std::string& path, const std::string& marker) {
  if (kind == Kind::kLog) return ReplaceFileContents(path, marker + "\r\n") == ReplaceResult::kOk;
  Settings settings;
  settings.font.name = marker;
  try {
    WriteSettings(*OpenProfile(path), settings);
  } catch (const QuorbelError&) {
    return false;
  }
  return true;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The names in a directory, sorted, each followed by a blank.
std::string Listing(const fs::path& directory) {
  std::set<std::string> sorted;
  for (const auto& entry : fs::directory_iterator(directory)) {
    sorted.insert(entry.path().filename().string());
  }
  std::string names;
  for (const std::string& name : sorted) names.append(name).append(" ");
  return names;
}

// What tells one version of a file from the next, whichever way it was made.
struct FileIdentity {
  ino_t inode;
  timespec modified;
  std::string bytes;
};

FileIdentity IdentityOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return {status.st_ino, status.st_mtim, text.str()};
}

// Back to a moment long past, so that a write within the same clock tick
// would still show.
void AgeFile(const std::string& path) {
  const timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), past, 0), 0) << path;
}

struct UnchangedCase {
  const char* name;
  bool read_only;  // frozen by its owner
  bool linked;     // QUORBEL.INI a link to the file
};

void PrintTo(const UnchangedCase& unchanged, std::ostream* out) {
  *out << unchanged.name;
}

class UnchangedSettingsTest : public ProfileFileTest,
                              public ::testing::WithParamInterface<UnchangedCase> {};

// A close that would write the very bytes the file holds leaves it alone: no
// write, no rename (the inode stays), no new time, no temporary file.
TEST_P(UnchangedSettingsTest, CloseThatChangesNothingLeavesTheFileUntouched) {
  const UnchangedCase& unchanged = GetParam();
  Settings settings;
  settings.font = {"Mono", 12};
  settings.bounds.left = 30;
  const std::string file = unchanged.linked ? (dir_ / "kept.ini").string() : path_;
  WriteSettings(*OpenProfile(file), settings);
  if (unchanged.linked) fs::create_symlink("kept.ini", path_);
  if (unchanged.read_only) fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
  AgeFile(file);
  const FileIdentity before = IdentityOf(file);
  const std::string listing = Listing(dir_);

  auto profile = OpenProfile(path_);
  ASSERT_EQ(ReadSettings(*profile), settings);
  // A frozen file is reported as one that cannot be written, as when it
  // had to change.
  bool refused = false;
  try {
    WriteSettings(*profile, settings);
  } catch (const QuorbelError&) {
    refused = true;
  }
  EXPECT_EQ(refused, unchanged.read_only);

  const FileIdentity after = IdentityOf(file);
  EXPECT_EQ(after.inode, before.inode) << "the file was replaced";
  EXPECT_EQ(after.modified.tv_sec, before.modified.tv_sec) << "the file was written";
  EXPECT_EQ(after.modified.tv_nsec, before.modified.tv_nsec) << "the file was written";
  EXPECT_EQ(after.bytes, before.bytes);
  EXPECT_EQ(Listing(dir_), listing);
  if (unchanged.linked) {
    EXPECT_TRUE(fs::is_symlink(path_));
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, UnchangedSettingsTest,
                         ::testing::Values(UnchangedCase{"Plain", false, false},
                                           UnchangedCase{"FrozenByItsOwner", true, false},
                                           UnchangedCase{"BehindALink", false, true}),
                         [](const ::testing::TestParamInfo<UnchangedCase>& info) {
                           return std::string(info.param.name);
                         });

struct ChangedCase {
  const char* name;
  const char* stored;  // the file before the close, written by hand
};

void PrintTo(const ChangedCase& changed, std::ostream* out) {
  *out << changed.name;
}

class ChangedSettingsTest : public ProfileFileTest,
                            public ::testing::WithParamInterface<ChangedCase> {};

// Anything that makes the bytes differ replaces the file as before: a new
// file renamed over the old one, with the old one's mode.
TEST_P(ChangedSettingsTest, CloseThatChangesAByteReplacesTheFile) {
  Store(GetParam().stored);
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(path_, mode);
  AgeFile(path_);
  const FileIdentity before = IdentityOf(path_);

  auto profile = OpenProfile(path_);
  Settings settings = ReadSettings(*profile);
  settings.bounds.left = 30;
  WriteSettings(*profile, settings);

  const FileIdentity after = IdentityOf(path_);
  EXPECT_NE(after.inode, before.inode) << "not replaced whole";
  EXPECT_NE(after.modified.tv_sec, before.modified.tv_sec);
  EXPECT_NE(after.bytes, before.bytes);
  EXPECT_EQ(ReadSettings(*OpenProfile(path_)), settings);
  EXPECT_EQ(fs::status(path_).permissions(), mode);
  EXPECT_EQ(Listing(dir_), "QUORBEL.INI ");
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ChangedSettingsTest,
    ::testing::Values(ChangedCase{"AValueChanged",
                                  "[Font]\r\nSize=10\r\nName=Terminal\r\n"
                                  "[SetUp]\r\nScanFixed=1\r\nScanRemovable=0\r\nScanCDROM=0\r\n"
                                  "ScanRemote=0\r\nScanUnknown=0\r\n"
                                  "[Window]\r\nLeft=0\r\nTop=0\r\nWidth=450\r\nHeight=250\r\n"},
                      ChangedCase{"KeysMissing", "[Window]\r\nLeft=30\r\n"},
                      ChangedCase{"ANumberInAnotherForm",
                                  "[Font]\r\nSize=10.0\r\nName=Terminal\r\n"
                                  "[SetUp]\r\nScanFixed=1\r\nScanRemovable=0\r\nScanCDROM=0\r\n"
                                  "ScanRemote=0\r\nScanUnknown=0\r\n"
                                  "[Window]\r\nLeft=30\r\nTop=0\r\nWidth=450\r\nHeight=250\r\n"},
                      ChangedCase{"Empty", ""}),
    [](const ::testing::TestParamInfo<ChangedCase>& info) { return std::string(info.param.name); });

class KindTest : public ProfileFileTest, public ::testing::WithParamInterface<Kind> {};

struct LinkCase {
  const char* name;
  // The chain from the file's name on, each link's text; the last element
  // is where the file itself lies, relative to the test's directory.
  std::vector<std::string> links;
  const char* target;
  bool target_exists;
};

void PrintTo(Kind kind, std::ostream* out) {
  *out << (kind == Kind::kSettings ? "settings" : "log");
}
void PrintTo(const LinkCase& link, std::ostream* out) {
  *out << link.name;
}

class LinkedFileTest : public ProfileFileTest,
                       public ::testing::WithParamInterface<std::tuple<Kind, LinkCase>> {};

TEST_P(LinkedFileTest, TheFileTheLinkNamesIsReplacedAndTheLinkStays) {
  const auto& [kind, link] = GetParam();
  fs::create_directory(dir_ / "other");
  const fs::path target = dir_ / link.target;
  if (link.target_exists) {
    std::ofstream(target, std::ios::binary) << "[Other]\r\nKey=kept\r\n";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
  std::string from = path_;
  for (std::string text : link.links) {
    if (text.front() == '@') text.replace(0, 1, dir_.string());
    fs::create_symlink(text, from);
    from = (dir_ / "hop").string();
  }
  const fs::path link_text = fs::read_symlink(path_);
  const std::string before_here = Listing(dir_);
  std::string after_there = Listing(dir_ / "other");
  if (!link.target_exists) after_there = target.filename().string() + " ";

  ASSERT_TRUE(WriteThrough(kind, path_, "Marker"));
  EXPECT_TRUE(fs::is_symlink(path_)) << "the link was replaced by a file";
  EXPECT_EQ(fs::read_symlink(path_), link_text);
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
  const std::string stored = ReadBytes(target);
  EXPECT_NE(stored.find("Marker"), std::string::npos) << stored;
  if (link.target_exists && kind == Kind::kSettings) {
    EXPECT_EQ(stored.rfind("[Other]\r\nKey=kept\r\n", 0), 0u) << stored;
  }
  if (link.target_exists) {
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
  // No temporary file left, and nothing new beside the link.
  EXPECT_EQ(Listing(dir_), before_here);
  if (target.parent_path() != dir_) {
    EXPECT_EQ(Listing(dir_ / "other"), after_there);
  }
  if (kind == Kind::kSettings) {
    EXPECT_EQ(ReadSettings(*OpenProfile(path_)).font.name, "Marker");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkedFileTest,
    ::testing::Combine(
        ::testing::Values(Kind::kSettings, Kind::kLog),
        ::testing::Values(
            LinkCase{"IntoAnotherDirectory", {"other/shared.ini"}, "other/shared.ini", true},
            LinkCase{"Absolute", {"@/other/shared.ini"}, "other/shared.ini", true},
            LinkCase{"ChainOfTwo", {"hop", "other/shared.ini"}, "other/shared.ini", true},
            LinkCase{"ToTheSameDirectory", {"shared.ini"}, "shared.ini", true},
            LinkCase{"Dangling", {"other/new.ini"}, "other/new.ini", false},
            LinkCase{"DanglingChain", {"hop", "@/other/new.ini"}, "other/new.ini", false})),
    [](const ::testing::TestParamInfo<std::tuple<Kind, LinkCase>>& info) {
      return std::string(std::get<0>(info.param) == Kind::kSettings ? "Settings" : "Log") +
             std::get<1>(info.param).name;
    });

TEST_P(KindTest, ReadOnlyFileIsLeftAsItIsForAnUnprivilegedUser) {
  Store("[Font]\r\nName=Frozen\r\n");
  fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const Kind kind = GetParam();
  // The directory would let anyone rename another file over it.
  EXPECT_HOLDS_UNPRIVILEGED([&] { return !WriteThrough(kind, path_, "Thawed"); });
  EXPECT_EQ(Stored(), "[Font]\r\nName=Frozen\r\n");
  EXPECT_EQ(Listing(dir_), "QUORBEL.INI ") << "a temporary file is left";
}

TEST_P(KindTest, ReadOnlyFileBehindALinkIsLeftAsItIs) {
  fs::create_directory(dir_ / "other");
  fs::permissions(dir_ / "other", fs::perms::all);
  const fs::path target = dir_ / "other" / "frozen.ini";
  std::ofstream(target, std::ios::binary) << "[Font]\r\nName=Frozen\r\n";
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_symlink("other/frozen.ini", path_);
  const Kind kind = GetParam();
  EXPECT_HOLDS_UNPRIVILEGED([&] { return !WriteThrough(kind, path_, "Thawed"); });
  EXPECT_EQ(ReadBytes(target), "[Font]\r\nName=Frozen\r\n");
  EXPECT_TRUE(fs::is_symlink(path_));
}

// Scheduled runs often run as root, who may open any file for writing: the
// missing write bits alone must keep a frozen file as it is.
TEST_P(KindTest, ReadOnlyFileIsLeftAsItIsEvenForRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, who may write a read-only file";
  for (const fs::perms mode :
       {fs::perms::owner_read,
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, fs::perms::none}) {
    Store("[Font]\r\nName=Frozen\r\n");
    fs::permissions(path_, mode);
    EXPECT_FALSE(WriteThrough(GetParam(), path_, "Thawed")) << static_cast<int>(mode);
    EXPECT_EQ(Stored(), "[Font]\r\nName=Frozen\r\n");
    EXPECT_EQ(fs::status(path_).permissions(), mode);
    EXPECT_EQ(Listing(dir_), "QUORBEL.INI ") << "a temporary file is left";
    fs::permissions(path_, fs::perms::owner_all);
  }
}

// One write bit, for anyone, is enough for root: only a file nobody may
// write counts as frozen.
TEST_P(KindTest, FileOnlyItsGroupMayWriteIsReplacedByRootKeepingTheMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  Store("[Font]\r\nName=Old\r\n");
  const fs::perms mode = fs::perms::owner_read | fs::perms::group_read | fs::perms::group_write;
  fs::permissions(path_, mode);
  ASSERT_TRUE(WriteThrough(GetParam(), path_, "New"));
  EXPECT_NE(Stored().find("New"), std::string::npos);
  EXPECT_EQ(fs::status(path_).permissions(), mode) << "the mode is kept";
}

TEST_P(KindTest, LinksInALoopAreNeitherFollowedNorReplaced) {
  fs::create_symlink("hop", path_);
  fs::create_symlink("QUORBEL.INI", dir_ / "hop");
  EXPECT_FALSE(WriteThrough(GetParam(), path_, "Marker"));
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(fs::read_symlink(path_), "hop");
  EXPECT_EQ(Listing(dir_), "QUORBEL.INI hop ") << "a temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Files, KindTest, ::testing::Values(Kind::kSettings, Kind::kLog),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           return info.param == Kind::kSettings ? "Settings" : "Log";
                         });

// A log that another program collects through a FIFO, or that goes to a device,
// gets the report written into it: such a thing cannot be replaced by a file.
TEST_F(ProfileFileTest, LogIntoAFifoWithAReaderIsWrittenIntoIt) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(ReplaceFileContents(path_, "report\r\n"), ReplaceResult::kOk);
  char got[32] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 8);
  ::close(reader);
  EXPECT_EQ(std::string(got), "report\r\n");
  EXPECT_TRUE(fs::is_fifo(path_));
  EXPECT_EQ(Listing(dir_), "QUORBEL.INI ");
}

TEST_F(ProfileFileTest, LogIntoAFifoWithoutReaderFailsAtOnce) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  EXPECT_EQ(ReplaceFileContents(path_, "report\r\n"), ReplaceResult::kCannotCreate);
  EXPECT_TRUE(fs::is_fifo(path_));
  EXPECT_EQ(Listing(dir_), "QUORBEL.INI ");
}

TEST_F(ProfileFileTest, LogLinkedToADeviceIsWrittenIntoTheDevice) {
  // A null device of our own, so that nothing can happen to the system's.
  const fs::path device = dir_ / "null";
  if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
    GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
  }
  if (const int fd = ::open(device.c_str(), O_WRONLY | O_CLOEXEC); fd >= 0) {
    ::close(fd);
  } else {
    GTEST_SKIP() << "device nodes cannot be opened here: " << std::strerror(errno);
  }
  fs::create_symlink("null", path_);
  EXPECT_EQ(ReplaceFileContents(path_, "report\r\n"), ReplaceResult::kOk);
  EXPECT_TRUE(fs::is_character_file(device));
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(Listing(dir_), "QUORBEL.INI null ");
}

}  // namespace
}  // namespace quorbel
