// The settings file through the profile calls, the program's own file
// places, whole-file replacement and the code page conversions.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/ansi_text.h"
#include "settings/alert_limit.h"
#include "settings/profile.h"
#include "settings/program_files.h"
#include "settings/settings.h"
#include "support/scratch_dir.h"

namespace quorbel {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

// Goes through the wide form, which is how Windows itself keeps a path; path.string() would give
// bytes of the ANSI code page, while the calls under test take UTF-8.
std::string Utf8Of(const fs::path& path) {
  return WideToUtf8(path.wstring());
}

// Gives the file's bytes as they lie on disk. An empty file and one that cannot be opened both
// come out as an empty string.
std::string Contents(const fs::path& path) {
  // Without the binary flag each "\r\n" would arrive as "\n", and the checks on exact line ends
  // could not be made.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts files and directories directly inside, not what lies deeper. The directory must exist, or
// the iterator throws.
std::size_t EntriesIn(const fs::path& directory) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
}

// A directory name with a character of the ANSI code page beyond ASCII, as
// the user's own folders often have.
std::wstring NonAsciiLeaf() {
  const char byte[] = "\xC4";  // a letter in the Western and Cyrillic pages alike
  wchar_t wide[2] = {};
  // The length of 1 leaves out the terminator, so one character lands in wide[0]. With code page
  // 1252 the leaf becomes "-Ä", with 1251 "-Д".
  MultiByteToWideChar(CP_ACP, 0, byte, 1, wide, 2);
  return std::wstring(L"-") + wide[0];
}

TEST(AnsiTextTest, AnsiAndUtf8RoundTrip) {
  const std::string ansi = "Drive \xC4\xE9";
  // The UTF-8 bytes depend on the machine's code page, so the test names none. It is enough that
  // they differ: 0xC4 opens a two-byte sequence that 0xE9 cannot continue, so the input is not
  // valid UTF-8 under any code page.
  const std::string utf8 = AnsiToUtf8(ansi);
  EXPECT_NE(utf8, ansi) << "bytes above 0x7F are not UTF-8 as they are";
  EXPECT_EQ(Utf8ToAnsi(utf8), ansi);
  EXPECT_EQ(AnsiToUtf8("plain"), "plain");
  EXPECT_EQ(AnsiToUtf8(""), "");
}

TEST(AnsiTextTest, Utf8AndWideRoundTrip) {
  const std::string utf8 =
      "\xEF\xBE\x8C\xEF\xBD\xA7\xEF\xBD\xB2\xEF\xBE\x99 \xE3\x81\xAB";  // ﾌｧｲﾙ に
  // This pair does not depend on the ANSI code page, so exact values can be checked: 16 bytes
  // become 6 wide characters, as EF BE 8C does U+FF8C.
  const std::wstring wide = Utf8ToWide(utf8);
  EXPECT_EQ(wide, L"\xFF8C\xFF67\xFF72\xFF99 \x306B");
  EXPECT_EQ(WideToUtf8(wide), utf8);
}

class Win32ProfileTest : public ::testing::Test {
 protected:
  ScratchDir dir_;
  // Built from dir_, so it must stay declared after it. The file itself does not exist until a
  // test writes it.
  fs::path ini_ = dir_.path() / "QUORBEL.INI";
};

TEST_F(Win32ProfileTest, WrittenEntriesReadBackInTheFileForm) {
  auto profile = OpenProfile(Utf8Of(ini_));
  ASSERT_TRUE(profile->WriteEntries(
      {{"Font", "Size", "10"}, {"Font", "Name", "Terminal"}, {"SetUp", "ScanFixed", "1"}}));
  EXPECT_EQ(profile->ReadString("Font", "Name", "x"), "Terminal");
  EXPECT_EQ(profile->ReadString("setup", "scanfixed", "x"), "1") << "names match without case";
  // Fixes the layout on disk: keys in the order they were given, no blanks around "=", and a new
  // section after the last one.
  EXPECT_EQ(Contents(ini_), "[Font]\r\nSize=10\r\nName=Terminal\r\n[SetUp]\r\nScanFixed=1\r\n");
}

TEST_F(Win32ProfileTest, MissingKeyGivesTheFallbackAndEmptyValueStaysEmpty) {
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the profile opens it. A named stream would still hold the text back.
  std::ofstream(ini_, std::ios::binary) << "[Window]\r\nWidth=\r\n";
  auto profile = OpenProfile(Utf8Of(ini_));
  // A key that is there with nothing after "=" counts as found, so "450" is not used. The fallback
  // serves only a missing key or, as the last check shows, a missing section.
  EXPECT_EQ(profile->ReadString("Window", "Width", "450"), "");
  EXPECT_EQ(profile->ReadString("Window", "Height", "250"), "250");
  EXPECT_EQ(profile->ReadString("Nowhere", "Height", "250"), "250");
}

TEST_F(Win32ProfileTest, NoFileReadsAsAllFallbacks) {
  auto profile = OpenProfile(Utf8Of(ini_));
  // Holds only while the fallbacks ReadSettings passes equal the defaults in Settings; change one
  // and the other must follow.
  EXPECT_EQ(ReadSettings(*profile), Settings{});
  EXPECT_FALSE(fs::exists(ini_)) << "reading creates nothing";
}

TEST_F(Win32ProfileTest, HandAddedAlertSectionOutlivesEveryClose) {
  std::ofstream(ini_, std::ios::binary) << "[Alert]\r\nUsedPercent=90\r\n[Font]\r\nName=Mono\r\n";
  auto profile = OpenProfile(Utf8Of(ini_));
  EXPECT_EQ(ReadAlertLimits(*profile).limits[2].warning.used_percent, 90);
  // Two writes, as from two closes of the program: the first adds its own entries, the second
  // meets a file that already has them.
  WriteSettings(*profile, ReadSettings(*profile));
  WriteSettings(*profile, ReadSettings(*profile));
  const std::string stored = Contents(ini_);
  // rfind from position 0 finds a match only at the very start. With [Font] straight after the
  // limit, it also shows that the writer put nothing into [Alert].
  EXPECT_EQ(stored.rfind("[Alert]\r\nUsedPercent=90\r\n[Font]\r\n", 0), 0u) << stored;
  // "[Alert]\r\n" takes 9 characters and "UsedPercent" 11, so a search from 20 starts just past
  // the first one and finds only a second.
  EXPECT_EQ(stored.find("UsedPercent", 20), std::string::npos) << stored;
  EXPECT_EQ(ReadAlertLimits(*OpenProfile(Utf8Of(ini_))).limits[2].warning.used_percent, 90);
}

// The same reading of sections as on Linux, through the system's calls:
// every line as written, every header, what the reader passes over said.
TEST_F(Win32ProfileTest, SectionsListEveryLineAndWhatIsPassedOverIsSaid) {
  std::ofstream(ini_, std::ios::binary)
      << "[Alert]\r\nUsedPercent=90\r\nusedpercent = 80\r\nLoose\r\n"
         "[Alert D]\r\n[alert]\r\nFreeBelow=1G\r\n";
  auto profile = OpenProfile(Utf8Of(ini_));
  const SectionLines lines = profile->ReadSection("Alert");
  // Only the lines under the first [Alert] count: FreeBelow, under the later [alert], would have
  // made it four.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].key, "usedpercent");
  EXPECT_EQ(lines[1].value, "80");
  EXPECT_EQ(lines[2].text, "Loose");
  EXPECT_FALSE(lines[2].has_value);
  // Headers come in file order and with their own case, so "Alert" and "alert" stay two names.
  // ReadAlertLimits needs both to tell that a section is repeated.
  EXPECT_EQ(profile->SectionNames(), (std::vector<std::string>{"Alert", "Alert D", "alert"}));
  EXPECT_EQ(ReadAlertLimits(*profile).problems,
            (std::vector<std::string>{
                // The system's calls give a line without the blanks around
                // its "=".
                "[Alert] usedpercent=80: usedpercent a second time; the first, "
                "UsedPercent=90, holds",
                "[Alert D]: not a section of limits (one drive's are [Alert F:]); ignored",
                "[alert]: a second section of that name; the first one holds"}));
}

// Blanks and quotes at a value's ends survive the system's writing and
// reading, in the quotes the writer puts around them.
TEST_F(Win32ProfileTest, ValuesReadBackAsTheyWereWritten) {
  const std::vector<std::string> values = {"trail ", " lead", "\"quoted\"", "plain", ""};
  auto profile = OpenProfile(Utf8Of(ini_));
  for (const std::string& value : values) {
    // Each round overwrites the same key, and a newly opened profile reads it, so the value comes
    // from the file. Written bare, "trail " would lose its blank and "quoted" its quotes, since
    // the system strips one pair on reading.
    ASSERT_TRUE(profile->WriteEntries({{"Font", "Name", value}}));
    EXPECT_EQ(OpenProfile(Utf8Of(ini_))->ReadString("Font", "Name", "x"), value) << value;
  }
}

TEST_F(Win32ProfileTest, LongValueIsCutTo2047Characters) {
  std::ofstream(ini_, std::ios::binary) << "[Font]\r\nName=" << std::string(3000, 'n') << "\r\n";
  auto profile = OpenProfile(Utf8Of(ini_));
  // The cut is silent: the first 2047 of the 3000 characters come back, not the fallback and not
  // an error.
  EXPECT_EQ(profile->ReadString("Font", "Name", ""), std::string(2047, 'n'));
}

TEST_F(Win32ProfileTest, RefusedWriteStopsAndReportsFailure) {
  auto profile = OpenProfile(Utf8Of(dir_.path() / "missing" / "QUORBEL.INI"));
  EXPECT_FALSE(profile->WriteEntries({{"Font", "Size", "10"}, {"Font", "Name", "Terminal"}}));
  // The write does not make the missing directory on its way to the file.
  EXPECT_FALSE(fs::exists(dir_.path() / "missing"));
}

TEST_F(Win32ProfileTest, PathThatIsADirectoryRefusesTheWrite) {
  fs::create_directory(ini_);
  auto profile = OpenProfile(Utf8Of(ini_));
  EXPECT_FALSE(profile->WriteEntries({{"Font", "Size", "10"}}));
  EXPECT_TRUE(fs::is_directory(ini_));
}

TEST_F(Win32ProfileTest, PathWithAnsiCharactersIsKeptForMessages) {
  ScratchDir odd(NonAsciiLeaf());
  const fs::path ini = odd.path() / "QUORBEL.INI";
  auto profile = OpenProfile(Utf8Of(ini));
  EXPECT_EQ(profile->Path(), Utf8Of(ini));
  ASSERT_TRUE(profile->WriteEntries({{"Font", "Size", "12"}}));
  // Taken as code page 1252, the UTF-8 bytes C3 84 of "Ä" would name another directory, "Ã„", so
  // the path has to be converted before the system's calls see it.
  EXPECT_TRUE(fs::exists(ini)) << "the file lands in the directory the UTF-8 path names";
  EXPECT_EQ(profile->ReadString("Font", "Size", ""), "12");
}

// A file the user made read-only, made writable again before its directory
// goes.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(fs::path path) : path_(std::move(path)) {
    // Sets read-only as the file's whole set of attributes. The result is not checked here, which
    // is why the tests assert is_read_only() first.
    SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY);
  }
  // Windows refuses to delete a read-only file. A test's local object goes before the fixture's
  // directory does, so the file can be removed by then.
  ~ReadOnlyFile() { SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL); }
  // A copy would make the file writable as soon as it was destroyed, while the first object still
  // stood for a read-only one.
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  bool is_read_only() const {
    const DWORD attributes = GetFileAttributesW(path_.c_str());
    // The error value has all bits set, read-only among them, so a missing file would pass as
    // read-only without the first comparison.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  }

 private:
  fs::path path_;
};

TEST_F(Win32ProfileTest, ReadOnlyFileRefusesTheWriteAndStaysAsItWas) {
  std::ofstream(ini_, std::ios::binary) << "[Font]\r\nName=Frozen\r\n";
  const ReadOnlyFile frozen(ini_);
  ASSERT_TRUE(frozen.is_read_only());
  auto profile = OpenProfile(Utf8Of(ini_));
  EXPECT_FALSE(profile->WriteEntries({{"Font", "Name", "Thawed"}}));
  EXPECT_EQ(Contents(ini_), "[Font]\r\nName=Frozen\r\n");
}

// The thread's locale when the profile is opened, put back afterwards.
class ThreadLocale {
 public:
  // saved_ is filled before the body runs, so it holds the locale from before the change. Nested
  // objects must end in reverse order, as locals do.
  explicit ThreadLocale(LCID locale) : saved_(GetThreadLocale()) { SetThreadLocale(locale); }
  ~ThreadLocale() { SetThreadLocale(saved_); }
  ThreadLocale(const ThreadLocale&) = delete;
  ThreadLocale& operator=(const ThreadLocale&) = delete;

 private:
  LCID saved_;
};

TEST_F(Win32ProfileTest, NumbersTakeTheLocalesDecimalSeparator) {
  std::ofstream(ini_, std::ios::binary)
      << "[Window]\r\nWidth=9,75\r\nHeight=600.9\r\n[Font]\r\nSize=12,5\r\n";
  // With the comma as separator 9,75 and 12,5 are numbers and 600.9 is not, so the height falls
  // back to 250. With the point only 600.9 counts, leaving width 450 and size 10. Fractions are
  // cut, not rounded: 9,75 gives 9.
  const struct {
    LCID locale;
    WindowBounds bounds;
    std::int32_t font_size;
  } cases[] = {
      {MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT), {0, 0, 9, 250}, 12},
      {MAKELCID(MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH), SORT_DEFAULT), {0, 0, 9, 250}, 12},
      {MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT), {0, 0, 450, 600}, 10},
  };
  for (const auto& c : cases) {
    const ThreadLocale locale(c.locale);
    // Taken when the profile opens; a later change does not count.
    auto profile = OpenProfile(Utf8Of(ini_));
    // Japanese uses the point, so a separator looked up only while reading would turn the German
    // and French cases into 450, 600 and 10.
    const ThreadLocale changed_after(
        MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), SORT_DEFAULT));
    const Settings settings = ReadSettings(*profile);
    EXPECT_EQ(settings.bounds, c.bounds) << "locale " << c.locale;
    EXPECT_EQ(settings.font.size, c.font_size) << "locale " << c.locale;
  }
}

TEST(ProgramFilesTest, BothFilesLieBesideTheProgram) {
  wchar_t module[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  // parent_path() drops the separator after the directory, so it is put back before the names are
  // joined on.
  const std::string directory = Utf8Of(fs::path(module).parent_path()) + "\\";
  const ProgramFiles files = LocateProgramFiles();
  EXPECT_EQ(files.settings_path, directory + "QUORBEL.INI");
  EXPECT_EQ(files.log_path, directory + "QUORBEL.LOG");
}

class ReplaceFileTest : public ::testing::Test {
 protected:
  ScratchDir dir_;
  fs::path target_ = dir_.path() / "QUORBEL.LOG";
};

TEST_F(ReplaceFileTest, CreatesTheFileWithExactlyTheBytes) {
  const std::string text = "Drive   Total\r\n C:  1k\r\n";
  // A stream in text mode would write "\r\n" as "\r\r\n"; the comparison below would show it.
  EXPECT_EQ(ReplaceFileContents(Utf8Of(target_), text), ReplaceResult::kOk);
  EXPECT_EQ(Contents(target_), text);
  EXPECT_EQ(EntriesIn(dir_.path()), 1u) << "no temporary file is left";
}

TEST_F(ReplaceFileTest, ReplacesALongerFileWhole) {
  // Much longer than the 7 bytes that follow, so writing over the start of the old file would
  // leave x's behind.
  std::ofstream(target_, std::ios::binary) << std::string(5000, 'x');
  EXPECT_EQ(ReplaceFileContents(Utf8Of(target_), "short\r\n"), ReplaceResult::kOk);
  EXPECT_EQ(Contents(target_), "short\r\n");
  // Empty text is content like any other: the call succeeds and the old bytes go.
  EXPECT_EQ(ReplaceFileContents(Utf8Of(target_), ""), ReplaceResult::kOk);
  EXPECT_EQ(Contents(target_), "");
}

TEST_F(ReplaceFileTest, MissingDirectoryCannotBeCreated) {
  const fs::path inside = dir_.path() / "missing" / "QUORBEL.LOG";
  EXPECT_EQ(ReplaceFileContents(Utf8Of(inside), "x"), ReplaceResult::kCannotCreate);
  // Neither the missing directory nor a temporary file beside it was made.
  EXPECT_EQ(EntriesIn(dir_.path()), 0u);
}

TEST_F(ReplaceFileTest, TargetThatIsADirectoryFailsAndLeavesNoTemporaryFile) {
  fs::create_directory(target_);
  EXPECT_EQ(ReplaceFileContents(Utf8Of(target_), "x"), ReplaceResult::kCannotCreate);
  EXPECT_TRUE(fs::is_directory(target_));
  // The one entry is the directory standing in the target's place.
  EXPECT_EQ(EntriesIn(dir_.path()), 1u) << "the temporary file is removed on failure";
}

TEST_F(ReplaceFileTest, ReadOnlyFileIsLeftAsItIs) {
  std::ofstream(target_, std::ios::binary) << "old log\r\n";
  const ReadOnlyFile frozen(target_);
  ASSERT_TRUE(frozen.is_read_only());
  EXPECT_EQ(ReplaceFileContents(Utf8Of(target_), "new log\r\n"), ReplaceResult::kCannotCreate);
  EXPECT_EQ(Contents(target_), "old log\r\n");
  // The attribute must not be cleared to force the replacement through.
  EXPECT_TRUE(frozen.is_read_only());
  EXPECT_EQ(EntriesIn(dir_.path()), 1u) << "the temporary file is removed on failure";
}

TEST_F(ReplaceFileTest, PathWithAnsiCharactersIsFound) {
  // A second directory beside the fixture's, whose own path need not have such a character.
  ScratchDir odd(NonAsciiLeaf());
  const fs::path target = odd.path() / "QUORBEL.LOG";
  EXPECT_EQ(ReplaceFileContents(Utf8Of(target), "ok\r\n"), ReplaceResult::kOk);
  EXPECT_EQ(Contents(target), "ok\r\n");
}

}  // namespace
}  // namespace quorbel
