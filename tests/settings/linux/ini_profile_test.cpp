#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "settings/errors.h"
#include "settings/profile.h"
#include "settings/program_files.h"
#include "settings/settings.h"

namespace quorbel {
namespace {

namespace fs = std::filesystem;

// Permission checks mean nothing to root, so as root the check runs in a
// child that has become "nobody". Returns whether the check held.
bool AsUnprivilegedUser(const std::function<bool()>& check) {
  if (::geteuid() != 0) return check();
  const pid_t child = ::fork();
  if (child == 0) {
    const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
    ::_exit(dropped && check() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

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
  ProfileFileTest() {
    dir_ = fs::temp_directory_path() /
           ("quorbel-ini-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::permissions(dir_, fs::perms::all);  // reachable for the unprivileged child
    path_ = (dir_ / "QUORBEL.INI").string();
  }
  ~ProfileFileTest() override {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  void Store(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string Stored() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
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
  EXPECT_EQ(
      stored.rfind("; keep this comment\r\n[Printer]\r\nPort=LPT1\r\n\r\n[Font]\r\nName=Mono\r\n"
                   "Size=12\r\n",
                   0),
      0u)
      << stored;
  EXPECT_NE(stored.find("Left=30\r\n"), std::string::npos);
  EXPECT_EQ(ReadSettings(*OpenProfile(path_)), settings);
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
  EXPECT_TRUE(AsUnprivilegedUser([&] { return ThrowsCannotWrite(path_); }));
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
  EXPECT_TRUE(AsUnprivilegedUser([&] { return ThrowsCannotWrite(path_); }));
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

}  // namespace
}  // namespace quorbel
