// The [Letters] lines of the settings file: how a remembered letter is
// written and read back, which lines are refused, and the letters of a run
// whose file refuses to be written.
#include "settings/remembered_letters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "settings/fake_profile.h"
#include "settings/profile_text.h"

namespace quorbel {
namespace {

using testing::FakeProfile;

// Each row goes out through FormatLetterValue and back through ParseLetterLine. In the escaped
// rows a leading backslash marks the form, and a backslash with three octal digits stands for one
// character: a newline is 10, so \012, and a closing bracket is 41, so \051. Escaping that bracket
// keeps a name that merely ends like an absence note from being read as one, as rows M and N show.
TEST(RememberedLetters, LinesReadBackAsWritten) {
  const struct {
    RememberedLetter line;
    const char* value;
  } cases[] = {
      {{'F', "/mnt/backup", {}}, "/mnt/backup"},
      {{'G', "/media/ann/MY STICK", 1748786607},
       "/media/ann/MY STICK (absent since 2025-06-01 14:03:27 UTC)"},
      {{'D', "/", 0}, "/ (absent since 1970-01-01 00:00:00 UTC)"},
      {{'Z', "/dev/disk/by-id/usb-Generic_SD_MMC_0123-0:0", {}},
       "/dev/disk/by-id/usb-Generic_SD_MMC_0123-0:0"},
      // Blanks at the end are the writer's to keep (in quotes).
      {{'H', "/mnt/odd ", {}}, "/mnt/odd "},
      {{'J', "/mnt/leap", 951782400}, "/mnt/leap (absent since 2000-02-29 00:00:00 UTC)"},
      // Names that would not read back plainly are escaped, behind a
      // backslash no plain name starts with.
      {{'K', "/mnt/two\nlines", {}}, "\\/mnt/two\\012lines"},
      {{'L', "/mnt/cr\rhere", 0}, "\\/mnt/cr\\015here (absent since 1970-01-01 00:00:00 UTC)"},
      {{'M', "/mnt/x (absent since 2020-01-01 00:00:00 UTC)", {}},
       "\\/mnt/x (absent since 2020-01-01 00:00:00 UTC\\051"},
      {{'N', "/mnt/x (absent since 2020-01-01 00:00:00 UTC)", 1748786607},
       "\\/mnt/x (absent since 2020-01-01 00:00:00 UTC\\051 (absent since 2025-06-01 14:03:27 "
       "UTC)"},
      {{'O', "/mnt/back\\slash\n ", {}}, "\\/mnt/back\\134slash\\012\\040"},
      // A backslash in a plain name is only itself.
      {{'P', "/mnt/a\\012b", {}}, "/mnt/a\\012b"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.value);
    EXPECT_EQ(FormatLetterValue(test.line), test.value);
    // Written and read back as the file's writer and reader spell values.
    const std::string stored(ValueAsRead(ValueAsWritten(FormatLetterValue(test.line))));
    std::string why;
    // The parser takes the key as text, as the file has it, so the single letter is made into a
    // string of one character first.
    const auto read = ParseLetterLine(std::string(1, test.line.letter), stored, why);
    // This has to be an ASSERT: the next line dereferences the optional, which must not be done
    // when it is empty. A failure here ends the whole test, so later rows are not tried.
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(*read, test.line);
  }
}

// The lowercase key in the first row is accepted; the others fail on the key, the name or the
// date. 2025-02-29 is refused because 2025 is no leap year, while 2000-02-29 reads back in the
// test above. In the last row the date is good, but nothing is left in front of it to serve as a
// name.
TEST(RememberedLetters, LinesThatNameNoLetterOrNoDriveAreRefused) {
  const struct {
    const char* key;
    const char* value;
    const char* why;  // empty: read
  } cases[] = {
      {"f", "/mnt/backup", ""},
      {"F:", "/mnt/backup", "not a drive letter"},
      {"FF", "/mnt/backup", "not a drive letter"},
      {"1", "/mnt/backup", "not a drive letter"},
      {"F", "", "names no mount point or /dev/disk link"},
      {"F", "mnt/backup", "names no mount point or /dev/disk link"},
      {"F", "sdb", "names no mount point or /dev/disk link"},
      {"F", "/mnt/b (absent since 2025-13-01 00:00:00 UTC)",
       "the date is not written as YYYY-MM-DD HH:MM:SS"},
      {"F", "/mnt/b (absent since 2025-02-29 00:00:00 UTC)",
       "the date is not written as YYYY-MM-DD HH:MM:SS"},
      {"F", "/mnt/b (absent since 2025-06-01 24:00:00 UTC)",
       "the date is not written as YYYY-MM-DD HH:MM:SS"},
      {"F", "/mnt/b (absent since yesterday UTC)",
       "the date is not written as YYYY-MM-DD HH:MM:SS"},
      {"F", " (absent since 2025-06-01 10:00:00 UTC)", "names no mount point or /dev/disk link"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.key) + "=" + test.value);
    std::string why;
    const auto read = ParseLetterLine(test.key, test.value, why);
    // A result and a reason exclude each other: a line that is read must leave the reason empty,
    // and a refused one must give exactly the text in the table.
    EXPECT_EQ(read.has_value(), std::string(test.why).empty());
    EXPECT_EQ(why, test.why);
  }
}

// The memory owns the profile, and the raw pointer only lets a test look into it and change it.
// The callback captures this, so a Memory must stay where it was built. Being declared last, the
// memory is destroyed first, while the list its callback fills still exists.
struct Memory {
  FakeProfile* profile = nullptr;
  std::vector<std::string> said;
  std::unique_ptr<SettingsLetterMemory> memory;

  Memory() {
    auto owned = std::make_unique<FakeProfile>();
    // The pointer has to be taken before the move below, which leaves the local unique_ptr empty.
    profile = owned.get();
    memory = std::make_unique<SettingsLetterMemory>(
        std::move(owned), [this](const std::string& text) { said.push_back(text); });
  }
};

// Looks at what was written to the fake file, not at what Recall would give. A letter without an
// entry gives "(none)", which keeps it apart from one written with an empty value.
std::string Value(const Memory& m, const char* letter) {
  const auto found = m.profile->values.find({"Letters", letter});
  return found == m.profile->values.end() ? "(none)" : found->second;
}

TEST(RememberedLetters, KeepsLinesInTheFileAndReadsThemEveryTime) {
  Memory m;
  // D is written first and E second, so E is the line at index 1 that is changed below.
  m.memory->Keep({{'D', "/mnt/qa", {}}, {'E', "/mnt/qb", {}}});
  EXPECT_EQ(Value(m, "D"), "/mnt/qa");
  EXPECT_EQ(Value(m, "E"), "/mnt/qb");
  // A line changed by hand meanwhile counts at the next recall.
  m.profile->section_lines[1].value = "/mnt/pinned";
  // The expected vector stands in brackets of its own because the preprocessor would otherwise
  // split the macro's arguments at the commas inside the braces.
  EXPECT_EQ(m.memory->Recall(),
            (std::vector<RememberedLetter>{{'D', "/mnt/qa", {}}, {'E', "/mnt/pinned", {}}}));
  // Keep replaces the line of the letter it is given. The time counts seconds from 1970, so 100
  // becomes 00:01:40.
  m.memory->Keep({{'D', "/mnt/qa", 100}});
  EXPECT_EQ(Value(m, "D"), "/mnt/qa (absent since 1970-01-01 00:01:40 UTC)");
  EXPECT_TRUE(m.said.empty());
}

TEST(RememberedLetters, AFileThatRefusesKeepsTheLettersForTheRun) {
  Memory m;
  m.profile->section_lines.push_back({"Letters", "D", "/mnt/qa"});
  m.profile->refuse_writes = true;
  // With the write refused, both letters stay in memory. The held D, absent since 50, must then
  // win over the D line still in the file, which has no date.
  m.memory->Keep({{'E', "/mnt/qb", {}}, {'D', "/mnt/qa", 50}});
  EXPECT_TRUE(m.profile->written.empty());
  EXPECT_EQ(m.memory->Recall(),
            (std::vector<RememberedLetter>{{'D', "/mnt/qa", 50}, {'E', "/mnt/qb", {}}}));
  // Once the file takes writes again, what was held comes along.
  m.profile->refuse_writes = false;
  // Only F is handed over here, yet E must reach the file too, since it was held back by the
  // refused write.
  m.memory->Keep({{'F', "/mnt/qc", {}}});
  EXPECT_EQ(Value(m, "E"), "/mnt/qb");
  EXPECT_EQ(Value(m, "F"), "/mnt/qc");
  EXPECT_TRUE(m.said.empty()) << "a refused file says nothing of letters";
}

TEST(RememberedLetters, ANameThatRunsOverALineIsWrittenAndReadBack) {
  Memory m;
  // A raw newline would break the entry in two. Escaped as \012 it stays on one line, and the E
  // line after it is read as usual.
  m.memory->Keep({{'D', "/mnt/two\nlines", {}}, {'E', "/mnt/qb", {}}});
  EXPECT_EQ(Value(m, "D"), "\\/mnt/two\\012lines");
  EXPECT_EQ(Value(m, "E"), "/mnt/qb");
  EXPECT_EQ(m.memory->Recall(),
            (std::vector<RememberedLetter>{{'D', "/mnt/two\nlines", {}}, {'E', "/mnt/qb", {}}}));
}

// Revise passes the callback the letters the file holds at that moment and merges in what it
// returns. D is not in the returned list and still stays, so leaving a letter out does not remove
// it.
TEST(RememberedLetters, ReviseDecidesOnTheFileAsItIsThen) {
  Memory m;
  m.profile->section_lines.push_back({"Letters", "D", "/mnt/other"});
  std::vector<RememberedLetter> seen;
  const auto after = m.memory->Revise([&](const std::vector<RememberedLetter>& held) {
    seen = held;
    return std::vector<RememberedLetter>{{'E', "/mnt/mine", {}}};
  });
  EXPECT_EQ(seen, (std::vector<RememberedLetter>{{'D', "/mnt/other", {}}}));
  EXPECT_EQ(after,
            (std::vector<RememberedLetter>{{'D', "/mnt/other", {}}, {'E', "/mnt/mine", {}}}));
  EXPECT_EQ(Value(m, "E"), "/mnt/mine");
}

TEST(RememberedLetters, UnsavedLinesGoWithTheSettingsAndTheirFailureIsReported) {
  Memory m;
  m.profile->refuse_writes = true;
  // The file refuses the write, so D and E are now held only in memory, waiting for a later write
  // to carry them.
  m.memory->Revise([](const std::vector<RememberedLetter>&) {
    return std::vector<RememberedLetter>{{'D', "/mnt/qa", {}}, {'E', "/mnt/qb", {}}};
  });
  EXPECT_EQ(Value(m, "D"), "(none)");
  // The settings' own profile of the same file, as the window opens it.
  FakeProfile* settings = nullptr;
  // Carrying wraps the given way of opening files, so that a profile opened through the result
  // takes the unsaved letters along with its own entries. The settings pointer is filled in by the
  // inner function and must not be used before open_profile has run.
  const FileAccess access =
      m.memory->Carrying({[&settings, &m](const std::string&) -> std::unique_ptr<Profile> {
                            auto owned = std::make_unique<FakeProfile>();
                            owned->section_lines = m.profile->section_lines;
                            settings = owned.get();
                            return owned;
                          },
                          nullptr});
  auto profile = access.open_profile(m.profile->path);
  settings->refuse_writes = true;
  EXPECT_FALSE(profile->WriteEntries({{"Window", "Left", "1"}}))
      << "a write of the settings that would not take the letters fails";
  settings->refuse_writes = false;
  // Meanwhile another run gave E: to a drive of its own.
  settings->section_lines.push_back({"Letters", "E", "/mnt/theirs"});
  EXPECT_TRUE(profile->WriteEntries({{"Window", "Left", "1"}}));
  // Indexing the map adds an empty string for a missing key, so an empty result for E means that
  // no write put a value there.
  const auto value = [&](const char* key) { return settings->values[{"Letters", key}]; };
  EXPECT_EQ(value("D"), "/mnt/qa");
  EXPECT_EQ(value("E"), "") << "another run's line stays";
  // The additional brackets keep the comma inside the braces from being taken as one between macro
  // arguments.
  EXPECT_EQ((settings->values[{"Window", "Left"}]), "1");
}

// Three rounds must yield just two messages, one for the line Recall refuses and one for the
// complaint handed in from outside. Recall runs first in each round, which fixes their order.
TEST(RememberedLetters, EachIgnoredLineIsSaidOnce) {
  Memory m;
  m.profile->section_lines.push_back({"Letters", "Drive", "/mnt/qa"});
  m.profile->section_lines.push_back({"Letters", "E", "/mnt/qb"});
  LineComplaint root;
  root.line.letter = 'C';
  root.line.drive = "/data";
  // This reason already ends in "line ignored", and Complain puts only the path, section and entry
  // in front of it. For the Drive line, that ending is added to the parser's bare reason.
  root.why = "C: is always the filesystem mounted at /; line ignored";
  for (int scan = 0; scan < 3; ++scan) {
    EXPECT_EQ(m.memory->Recall(), (std::vector<RememberedLetter>{{'E', "/mnt/qb", {}}}));
    m.memory->Complain(root);
  }
  EXPECT_EQ(
      m.said,
      (std::vector<std::string>{
          "/nowhere/QUORBEL.INI: [Letters] Drive=/mnt/qa: not a drive letter; line ignored",
          "/nowhere/QUORBEL.INI: [Letters] C=/data: C: is always the filesystem mounted at /; "
          "line ignored"}));
}

}  // namespace
}  // namespace quorbel
