// Volumes without a letter as a monitoring check meets them on Windows:
// handed in through the volume source's seam, since no system the tests run
// on can be made to show one.
#include "drives/folder_volumes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "drives/fake_volume_source.h"

namespace quorbel {
namespace {

using testing::FakeVolumeSource;

// Builds the answer of a folder that was measured. The one free value fills both the second and
// third fields of the space, and the second is what the test below reads back as available_bytes.
VolumeAnswer Figures(std::uint64_t total, std::uint64_t free) {
  VolumeAnswer answer;
  answer.answered = true;
  answer.measured = true;
  answer.type = kDriveFixed;
  answer.space = {total, free, free, 0, 0};
  return answer;
}

// An answer that came but brought no figures: answered is set and measured is left at its default.
// That keeps it apart from silence, for which the fake hands back a default VolumeAnswer.
VolumeAnswer Failure(std::string reason) {
  VolumeAnswer answer;
  answer.answered = true;
  answer.type = kDriveFixed;
  answer.reason = std::move(reason);
  return answer;
}

TEST(LetterlessFolders, OnlyVolumesWithoutALetterEachByItsFirstFolder) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> volumes;
    std::vector<std::string> folders;
  };
  const Case cases[] = {
      {"lettered roots are the window's", {{"C:\\"}, {"d:\\"}, {"E:"}}, {}},
      {"a folder alone", {{"C:\\"}, {"C:\\Data\\Archive\\"}}, {"C:\\Data\\Archive\\"}},
      {"a letter and a folder: by its letter", {{"C:\\Mnt\\Stick\\", "F:\\"}}, {}},
      {"two folders: the first", {{"C:\\A\\", "D:\\B\\"}}, {"C:\\A\\"}},
      {"mounted nowhere", {{}}, {}},
      {"a folder named like a root is still a folder", {{"C:\\D:\\"}}, {"C:\\D:\\"}},
      {"every one, in the system's order",
       {{"C:\\Z\\"}, {"C:\\"}, {"C:\\A\\"}},
       {"C:\\Z\\", "C:\\A\\"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LetterlessFolders(c.volumes), c.folders) << c.what;
  }
}

TEST(FolderVolumeAnswers, OneFailingOrSilentVolumeLeavesTheOthersTheirFigures) {
  FakeVolumeSource source;
  source.volumes = {{"C:\\"}, {"C:\\Data\\"}, {"C:\\Broken\\"}, {"C:\\Silent\\"}, {"C:\\Full\\"}};
  source.answers["C:\\Data\\"] = Figures(1000, 600);
  source.answers["C:\\Broken\\"] = Failure("The device is not ready.");
  source.answers["C:\\Full\\"] = Figures(1000, 20);

  const std::vector<FilesystemAnswer> answers = FolderVolumeAnswers(source, 3);
  // The caller gives seconds and the source takes milliseconds: 3 becomes 3000.
  EXPECT_EQ(source.deadline_ms, 3000);
  EXPECT_EQ(source.asked,
            (std::vector<std::string>{"C:\\Data\\", "C:\\Broken\\", "C:\\Silent\\", "C:\\Full\\"}));
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0].name, "C:\\Data\\");
  EXPECT_EQ(answers[0].letter, 0);
  EXPECT_EQ(answers[0].place.path, "C:\\Data\\");
  EXPECT_EQ(answers[0].condition, SlotCondition::kFigures);
  EXPECT_EQ(answers[0].space.total_bytes, 1000u);
  EXPECT_EQ(answers[1].condition, SlotCondition::kUnreadable);
  EXPECT_EQ(answers[1].reason, "cannot be read (The device is not ready.)");
  EXPECT_EQ(answers[2].condition, SlotCondition::kNoAnswer);
  EXPECT_EQ(answers[2].reason, "cannot be read (no answer within 3 s)");
  EXPECT_EQ(answers[3].condition, SlotCondition::kFigures);
  EXPECT_EQ(answers[3].space.available_bytes, 20u);
}

TEST(FolderVolumeAnswers, NoFolderMeansNothingIsMeasured) {
  FakeVolumeSource source;
  // Both volumes have a letter, the second beside a folder, so no folder is left to ask about.
  source.volumes = {{"C:\\"}, {"D:\\", "C:\\Also\\"}};
  EXPECT_TRUE(FolderVolumeAnswers(source, 5).empty());
  EXPECT_TRUE(source.asked.empty());
}

}  // namespace
}  // namespace quorbel
