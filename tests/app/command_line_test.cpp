#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>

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
  const std::string line("quorbel.exe\0x", 13);
  EXPECT_EQ(CountCommandLineArguments(line), 0);
}

TEST(CountArguments, EmptyArgumentsDoNotCount) {
  const char* none[] = {"quorbel", ""};
  const char* two[] = {"quorbel", "", "x", "", "y"};
  EXPECT_EQ(CountArguments(1, none), 0);
  EXPECT_EQ(CountArguments(2, none), 0);
  EXPECT_EQ(CountArguments(5, two), 2);
}

}  // namespace
}  // namespace quorbel
