// The settings file as users and other programs leave it: in the way, locked
// away, huge, or holding bytes of another code page. Whatever it is, the
// window still comes up with its report, and nothing in the file is lost.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "drives/fake_drive_source.h"
#include "drives/inline_letter_workers.h"
#include "messages/errors.h"
#include "settings/profile.h"
#include "settings/settings.h"
#include "support/scratch_dir.h"
#include "ui/headless_view.h"
#include "ui/main_form.h"

namespace quorbel {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

class ErrorRecordingView : public HeadlessView {
 public:
  void ShowError(const std::string& text) override { errors.push_back(text); }
  std::vector<std::string> errors;
};

// Runs what in a child process, as "nobody" when we are root (permissions
// mean nothing to root), and returns the text it produced.
std::string InUnprivilegedChild(const std::function<std::string()>& what) {
  int channel[2];
  if (::pipe(channel) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    ::alarm(60);  // a run that hangs on the file must not outlive the test
    std::string result = "could not become nobody";
    if (::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0)) result = what();
    const bool sent =
        ::write(channel[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(channel[1]);
  std::string result;
  char buffer[4096];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    result.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return result;
}

// One run of the window on the real settings file: open, show, close twice
// (the second close gives up on the settings), told as text.
std::string WindowRun(const ProgramFiles& files) {
  testing::FakeDriveSource source;
  source['C'] = testing::MountedDrive(kDriveFixed, 3'000'000, 1'000'000);
  ErrorRecordingView view;
  InlineLetterWorkers workers(source);
  TForm1 form(view, workers, files, 0);
  form.FormCreate();
  std::string story = "report lines: " + std::to_string(view.lines().size()) + "\n";
  story += "boxes are the defaults: " + std::string(view.GetBoxes() == DriveBoxes{} ? "yes" : "no");
  story += "\nfirst close: " + std::string(form.FormClose() ? "closed" : "kept open");
  story += "\nsecond close: " + std::string(form.FormClose() ? "closed" : "kept open");
  for (const std::string& error : view.errors) story += "\nerror: " + error;
  return story;
}

struct BlockedFileCase {
  const char* name;
  // Puts something at the settings path that cannot be read or replaced;
  // false when this machine cannot make it.
  std::function<bool(const std::string& path)> block;
  // Why, as the message gives it.
  const char* reason;
};

class BlockedSettingsFileTest : public ::testing::TestWithParam<BlockedFileCase> {};

TEST_P(BlockedSettingsFileTest, WindowStillReportsAndTheFileIsLeftAsItWas) {
  ScratchDir dir;
  const ProgramFiles files{dir.File("QUORBEL.INI"), dir.File("QUORBEL.LOG")};
  if (!GetParam().block(files.settings_path)) GTEST_SKIP() << "cannot make this file here";
  const auto listing = [&] {
    std::string names;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      names.append(entry.path().filename().string()).append(" ");
      if (entry.is_regular_file())
        names.append("(").append(ReadBytes(entry.path().string())).append(") ");
    }
    return names;
  };
  const std::string before = listing();

  EXPECT_EQ(InUnprivilegedChild([&] { return WindowRun(files); }),
            "report lines: 2\n"
            "boxes are the defaults: yes\n"
            "first close: kept open\n"
            "second close: closed\n"
            "error: " +
                ErrorBoxText(CannotWriteMessage(files.settings_path)) + " (" + files.settings_path +
                ": " + GetParam().reason + ")");
  EXPECT_EQ(listing(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BlockedSettingsFileTest,
    ::testing::Values(
        BlockedFileCase{"DirectoryWithContents",
                        [](const std::string& path) {
                          fs::create_directory(path);
                          fs::permissions(path, fs::perms::all);
                          WriteBytes(path + "/inside", "[Font]\r\nName=Inside\r\n");
                          return true;
                        },
                        "not a regular file"},
        BlockedFileCase{"FileNobodyMayRead",
                        [](const std::string& path) {
                          WriteBytes(path, "[Font]\r\nName=Private\r\n[Other]\r\nKey=1\r\n");
                          // Root's file is out of nobody's reach; our own file
                          // is out of our reach without any permission.
                          fs::permissions(path, ::geteuid() == 0
                                                    ? fs::perms::owner_read | fs::perms::owner_write
                                                    : fs::perms::none);
                          return true;
                        },
                        "Permission denied"},
        // Read-only is how a user freezes the settings; the
        // directory around it is open to all.
        BlockedFileCase{"FileNobodyMayWrite",
                        [](const std::string& path) {
                          WriteBytes(path, "[Font]\r\nName=Frozen\r\n");
                          fs::permissions(path, fs::perms::owner_read | fs::perms::group_read |
                                                    fs::perms::others_read);
                          return true;
                        },
                        "Permission denied"},
        // Opening a FIFO for reading waits for a writer.
        BlockedFileCase{"Fifo",
                        [](const std::string& path) { return ::mkfifo(path.c_str(), 0666) == 0; },
                        "not a regular file"},
        // A device, the harmless null one: nothing to read, and
        // nothing a file may take the place of.
        BlockedFileCase{"NullDevice",
                        [](const std::string& path) {
                          return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
                        },
                        "not a regular file"},
        BlockedFileCase{"FileTooLargeToRead",
                        [](const std::string& path) {
                          WriteBytes(path, "[Font]\r\nName=Huge\r\n");
                          fs::resize_file(path, (std::uintmax_t{16} << 20) + 1);
                          fs::permissions(path, fs::perms::all);
                          return true;
                        },
                        "File too large"}),
    [](const ::testing::TestParamInfo<BlockedFileCase>& info) { return info.param.name; });

// Where two strings first differ, for files too large to print.
std::string FirstDifference(const std::string& got, const std::string& want) {
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  if (at == got.size() && at == want.size()) return "identical";
  return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size()) +
         ", first difference at byte " + std::to_string(at) + ": got \"" + got.substr(at, 40) +
         "\", want \"" + want.substr(at, 40) + "\"";
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(LargeSettingsFileTest, SeveralMegabytesWithAMegabyteLineReadAndKeptWhole) {
  // Another tool's journal of 4 MB ahead of our sections, and a 1 MB line of
  // its own in the middle of ours.
  std::string journal = "; kept by another tool\r\n[Journal]\r\n";
  char entry[96];
  for (int i = 0; i < 50'000; ++i) {
    std::snprintf(entry, sizeof entry, "Entry%06d=%064d\r\n", i, i);
    journal += entry;
  }
  std::string blob(1 << 20, 'b');
  for (std::size_t i = 0; i < blob.size(); i += 997) blob[i] = static_cast<char>(0xA0 + i % 64);
  const std::string original = journal + "[Font]\r\nSize=14\r\nBlob=" + blob +
                               "\r\nName=Courier\r\n"
                               "[SetUp]\r\nScanFixed=1\r\nScanRemovable=0\r\nScanCDROM=1\r\n"
                               "ScanRemote=0\r\nScanUnknown=0\r\n"
                               "[Window]\r\nLeft=10\r\nTop=20\r\nWidth=640\r\nHeight=480\r\n"
                               "\r\n[After]\r\nTail=end\r\n";
  ASSERT_GT(original.size(), 4u << 20);
  ScratchDir dir;
  const std::string path = dir.File("QUORBEL.INI");
  WriteBytes(path, original);

  auto profile = OpenProfile(path);
  Settings settings = ReadSettings(*profile);
  Settings expected;
  expected.font = {"Courier", 14};
  expected.boxes.cdrom = true;
  expected.bounds = {10, 20, 640, 480};
  EXPECT_EQ(settings, expected);

  settings.font = {"Mono", 9};
  settings.bounds.left = 11;
  WriteSettings(*profile, settings);
  std::string want = Replace(original, "Size=14\r\n", "Size=9\r\n");
  want = Replace(want, "Name=Courier\r\n", "Name=Mono\r\n");
  want = Replace(want, "Left=10\r\n", "Left=11\r\n");
  EXPECT_EQ(FirstDifference(ReadBytes(path), want), "identical");
  EXPECT_EQ(ReadSettings(*OpenProfile(path)), settings);
}

struct FontNameCase {
  const char* name;
  std::string bytes;
};

std::string EveryByteButLineBreaks() {
  std::string bytes;
  for (int c = 1; c <= 255; ++c) {
    if (c != '\r' && c != '\n') bytes.push_back(static_cast<char>(c));
  }
  return bytes;
}

class FontNameBytesTest : public ::testing::TestWithParam<FontNameCase> {};

TEST_P(FontNameBytesTest, KeptByteForByteThroughTheFile) {
  ScratchDir dir;
  const std::string path = dir.File("QUORBEL.INI");
  WriteBytes(path, "[Other]\r\nKey=\xe9\r\n");
  Settings settings;
  settings.font = {GetParam().bytes, 11};
  settings.boxes.remote = true;
  WriteSettings(*OpenProfile(path), settings);

  const std::string stored = ReadBytes(path);
  EXPECT_NE(stored.find("\r\nName=" + GetParam().bytes + "\r\n"), std::string::npos)
      << "the name is not stored as its own bytes";
  EXPECT_EQ(stored.rfind("[Other]\r\nKey=\xe9\r\n", 0), 0u);
  const Settings read = ReadSettings(*OpenProfile(path));
  EXPECT_EQ(read.font.name.size(), GetParam().bytes.size());
  EXPECT_TRUE(read.font.name == GetParam().bytes);
  EXPECT_EQ(read, settings);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FontNameBytesTest,
    ::testing::Values(FontNameCase{"Latin1Accents", "Caf\xe9 Cr\xe8me \xc0 la Mode"},
                      FontNameCase{"NulInside", std::string("MS\0Gothic", 9)},
                      FontNameCase{"NulFirstAndLast", std::string("\0Mono\0", 6)},
                      FontNameCase{"HighBytesAtTheEnds", "\xa0Mono\xff"},
                      FontNameCase{"EveryByteButLineBreaks", EveryByteButLineBreaks()}),
    [](const ::testing::TestParamInfo<FontNameCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quorbel
