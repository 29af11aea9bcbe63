/*
 * Pins down how a raw Windows command line turns into an argument count and a list of words, how
 * an argv array is counted, and which monitoring output the words select. Tables pair a line with
 * its expected result, and the line itself is printed when a case fails. Counter and splitter
 * share one rule: the program's name is dropped and empty arguments vanish. The last test chains
 * SplitCommandLine into ParseMonitorArguments, so a change in quoting shows up there as well.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/monitor_options.h"

namespace quorbel {
namespace {

TEST(CountCommandLineArguments, CountsAsWindowsProgramsAlwaysHave) {
  const struct {
    const char* line;
    int count;
  } cases[] = {
      {"quorbel.exe", 0},
      {"\"C:\\Program Files\\quorbel.exe\"", 0},
      {"\"C:\\Program Files\\quorbel.exe\" x", 1},
      {"quorbel.exe anything at all", 3},
      {"quorbel.exe \"two words\"", 1},
      {"quorbel.exe \"\"", 0},    // an empty argument does not count
      {"quorbel.exe \"\" x", 1},  // and is skipped before the next
      {"quorbel.exe \"\"\"\"", 0},
      {"quorbel.exe \t\r\n ", 0},  // control characters separate
      {"quorbel.exe a\tb\x01"
       "c",
       3},
      {"quorbel.exe a\"b c\"d", 1},  // quotes group inside an argument
      {"quorbel.exe \" \"", 1},      // a quoted blank is an argument
      {"quorbel.exe \"unterminated", 1},
      {"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CountCommandLineArguments(c.line), c.count) << c.line;
  }
}

TEST(CountCommandLineArguments, StopsAtNul) {
  // The explicit length of 13 keeps the NUL and the x behind it; a string built from the literal
  // alone would end at the NUL and show nothing.
  const std::string line("quorbel.exe\0x", 13);
  EXPECT_EQ(CountCommandLineArguments(line), 0);
}

// A backslash before a quote is an ordinary character: "C:\My Data\" closes at its last quote and
// keeps the backslash.
TEST(SplitCommandLine, GivesTheWordsAfterTheProgram) {
  const struct {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"quorbel.exe", {}},
      {"\"C:\\Program Files\\quorbel.exe\" --check x", {"--check", "x"}},
      {"quorbel.exe \"two words\" a\"b c\"d", {"two words", "ab cd"}},
      {"quorbel.exe \"\" --json", {"--json"}},
      {"quorbel.exe \" \" \"unterminated", {" ", "unterminated"}},
      {"\"C:\\Program Files\\quorbel.exe\" --check -p \"C:\\My Data\\\"",
       {"--check", "-p", "C:\\My Data\\"}},
      {"quorbel.exe --json -w 90% -c\t10G", {"--json", "-w", "90%", "-c", "10G"}},
      {"quorbel.exe --check \"", {"--check"}},  // an empty one ends the list
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
  }
}

TEST(CountArguments, EmptyArgumentsDoNotCount) {
  const char* none[] = {"quorbel", ""};
  const char* two[] = {"quorbel", "", "x", "", "y"};
  EXPECT_EQ(CountArguments(1, none), 0);
  EXPECT_EQ(CountArguments(2, none), 0);
  // Five entries less the program's name and two empty ones leave x and y.
  EXPECT_EQ(CountArguments(5, two), 2);
}

TEST(MonitorOutput, AskedForByItsOwnArgumentOnAWindowsCommandLine) {
  using enum MonitorOutput;
  // JSON wins over the check's status line whichever comes first.
  const std::vector<std::pair<std::string, MonitorOutput>> cases = {
      {"quorbel.exe", kNone},
      {"quorbel.exe x", kNone},
      {"quorbel.exe --check", kCheck},
      {"quorbel.exe \"--check\"", kCheck},  // the quotes go, as for any argument
      {"quorbel.exe --json", kJson},
      {"quorbel.exe --check --json", kJson},
      {"quorbel.exe --json --check", kJson},
      {"--check.exe x", kNone},  // the program's own name is not an argument
  };
  for (const auto& [line, output] : cases) {
    const MonitorOptions options = ParseMonitorArguments(SplitCommandLine(line));
    EXPECT_EQ(options.error, "") << line;
    EXPECT_EQ(options.output, output) << line;
  }
}

}  // namespace
}  // namespace quorbel
