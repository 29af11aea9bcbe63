// Two copies of the program closing at the same moment both write the one
// settings file. Whoever wins, the file must at every instant be one of the
// two whole versions, with the lines that are not ours intact.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <exception>
#include <filesystem>
#include <string>

#include "settings/profile.h"
#include "settings/settings.h"
#include "support/scratch_dir.h"

namespace quorbel {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

constexpr int kClosesPerCopy = 150;

Settings Version(const char* font, std::int32_t offset, bool boxes) {
  Settings settings;
  settings.font = {font, 9 + offset};
  settings.bounds = {offset, 2 * offset, 450 + offset, 250 + offset};
  settings.boxes = {boxes, boxes, !boxes, boxes, !boxes};
  return settings;
}

// Starts a process that closes the program kClosesPerCopy times in a row.
pid_t StartClosingCopy(const std::string& path, const Settings& settings) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  int status = 0;
  try {
    for (int i = 0; i < kClosesPerCopy; ++i) WriteSettings(*OpenProfile(path), settings);
  } catch (const std::exception&) {
    status = 1;
  }
  ::_exit(status);
}

// The file one copy leaves when it closes over the other's.
std::string WrittenOver(const ScratchDir& dir, const std::string& base, const Settings& settings) {
  const std::string path = dir.File("expected.ini");
  WriteBytes(path, base);
  WriteSettings(*OpenProfile(path), settings);
  return ReadBytes(path);
}

TEST(ConcurrentCloseTest, FileIsAlwaysOneWholeVersionWhileTwoCopiesWrite) {
  ScratchDir dir;
  const std::string path = dir.File("QUORBEL.INI");
  const Settings first = Version("Alpha Sans", 1, true);
  const Settings second = Version("Beta Serif Extra Long Name", 40, false);
  const std::string foreign = "; shared by two copies\r\n[Printer]\r\nPort=LPT1\r\n\r\n";
  const std::string first_file = WrittenOver(dir, foreign, first);
  const std::string second_file = WrittenOver(dir, first_file, second);
  ASSERT_EQ(WrittenOver(dir, second_file, first), first_file);
  ASSERT_NE(first_file.size(), second_file.size());
  std::filesystem::remove(dir.File("expected.ini"));
  WriteBytes(path, first_file);

  std::array<pid_t, 2> copies = {StartClosingCopy(path, first), StartClosingCopy(path, second)};
  ASSERT_GT(copies[0], 0);
  ASSERT_GT(copies[1], 0);
  int reads = 0;
  int torn = 0;
  std::string torn_example;
  int running = 2;
  std::array<int, 2> statuses{};
  while (running > 0) {
    const std::string seen = ReadBytes(path);
    ++reads;
    if (seen != first_file && seen != second_file) {
      ++torn;
      torn_example = seen;
    }
    for (std::size_t i = 0; i < copies.size(); ++i) {
      if (copies[i] > 0 && ::waitpid(copies[i], &statuses[i], WNOHANG) == copies[i]) {
        copies[i] = 0;
        --running;
      }
    }
  }

  for (int status : statuses) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a copy failed to write";
  }
  EXPECT_GT(reads, 1);
  EXPECT_EQ(torn, 0) << "of " << reads << " reads; one was:\n" << torn_example;
  const std::string last = ReadBytes(path);
  EXPECT_TRUE(last == first_file || last == second_file);
  // Neither copy leaves its temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace quorbel
