// Which of D: to Z: each drive gets as drives come and go: each case is a
// run of pictures (the drives there, in the rules' order) over one memory,
// with the letters every picture must give.
#include "drives/linux/lasting_letters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/run_letters.h"

namespace quorbel {
namespace {

struct Picture {
  std::vector<std::string> drives;      // mount points, in the rules' order
  std::map<char, std::string> letters;  // every drive given a letter, and nothing else
  std::int64_t now = 1000;
};

struct Case {
  const char* name;
  std::vector<RememberedLetter> remembered;  // the memory before the first picture
  std::vector<Picture> pictures;
};

DrivePicture PictureOf(const std::vector<std::string>& drives) {
  DrivePicture picture;
  picture.fixed[2] = {kDriveFixed, "/", 1, false, "/", "ext4"};
  for (const std::string& drive : drives)
    picture.others.push_back({kDriveRamDisk, drive, 2, false, drive, "tmpfs"});
  return picture;
}

// /d1 ... /dN: N drives that fill D: onwards in order.
std::vector<std::string> Numbered(int count, const char* prefix = "/d") {
  std::vector<std::string> drives;
  for (int i = 0; i < count; ++i) drives.push_back(prefix + std::to_string(i + 1));
  return drives;
}

std::map<char, std::string> LettersInOrder(const std::vector<std::string>& drives) {
  std::map<char, std::string> letters;
  for (std::size_t i = 0; i < drives.size(); ++i) letters['D' + i] = drives[i];
  return letters;
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  cases.push_back(
      {"a new machine takes the rules' order",
       {},
       {{{"/home", "/mnt/qa", "/mnt/qb"}, {{'D', "/home"}, {'E', "/mnt/qa"}, {'F', "/mnt/qb"}}}}});
  cases.push_back(
      {"a drive unmounted from the middle moves none after it",
       {},
       {{{"/mnt/qa", "/mnt/qb", "/mnt/qc"}, {{'D', "/mnt/qa"}, {'E', "/mnt/qb"}, {'F', "/mnt/qc"}}},
        {{"/mnt/qa", "/mnt/qc"}, {{'D', "/mnt/qa"}, {'F', "/mnt/qc"}}},
        // It comes back to its own letter, though now listed last.
        {{"/mnt/qa", "/mnt/qc", "/mnt/qb"},
         {{'D', "/mnt/qa"}, {'E', "/mnt/qb"}, {'F', "/mnt/qc"}}}}});
  cases.push_back({"another mount order at boot keeps the letters",
                   {{'D', "/mnt/qa", {}}, {'E', "/mnt/qb", {}}, {'F', "/mnt/qc", {}}},
                   {{{"/mnt/qc", "/mnt/qb", "/mnt/qa"},
                     {{'D', "/mnt/qa"}, {'E', "/mnt/qb"}, {'F', "/mnt/qc"}}}}});
  cases.push_back(
      {"a new drive takes the first letter no drive there or away holds",
       {{'D', "/mnt/qa", {}}, {'E', "/mnt/qb", 500}, {'G', "/mnt/qg", {}}},
       {{{"/mnt/qa", "/mnt/new", "/mnt/qg", "/mnt/new2"},
         {{'D', "/mnt/qa"}, {'F', "/mnt/new"}, {'G', "/mnt/qg"}, {'H', "/mnt/new2"}}}}});
  cases.push_back({"a pinned letter holds wherever the drive is listed",
                   {{'Q', "/mnt/backup", {}}},
                   {{{"/mnt/backup", "/home"}, {{'D', "/home"}, {'Q', "/mnt/backup"}}}}});
  cases.push_back({"a name written with a slash at its end names the mount",
                   {{'K', "/mnt/backup/", {}}},
                   {{{"/mnt/backup"}, {{'K', "/mnt/backup"}}}}});
  cases.push_back({"a name written with two slashes in a row names the mount",
                   {{'G', "/mnt//m1", {}}, {'H', "//mnt///m2//", {}}},
                   {{{"/mnt/m2", "/mnt/m1"}, {{'G', "/mnt/m1"}, {'H', "/mnt/m2"}}}}});
  cases.push_back(
      {"reserved, repeated and root lines are ignored",
       {{'C', "/data", {}},
        {'A', "/mnt/floppy", {}},
        {'E', "/mnt/one", {}},
        {'E', "/mnt/two", {}},
        {'F', "/mnt/one", {}},
        {'G', "/", {}}},
       {{{"/data", "/mnt/floppy", "/mnt/two", "/mnt/one"},
         {{'D', "/data"}, {'E', "/mnt/one"}, {'F', "/mnt/floppy"}, {'G', "/mnt/two"}}}}});
  // 23 drives hold D: to Z:; three go away one after the other; two new ones
  // take the letters of the two gone longest, in that order.
  {
    const std::vector<std::string> all = Numbered(23);
    std::vector<std::string> without_5 = all;
    without_5.erase(without_5.begin() + 4);  // /d5, H:
    std::vector<std::string> without_5_12 = without_5;
    without_5_12.erase(without_5_12.begin() + 10);  // /d12, O:
    std::vector<std::string> without_5_12_2 = without_5_12;
    without_5_12_2.erase(without_5_12_2.begin() + 1);  // /d2, E:
    auto letters = LettersInOrder(all);
    auto gone_5 = letters;
    gone_5.erase('H');
    auto gone_12 = gone_5;
    gone_12.erase('O');
    auto gone_2 = gone_12;
    gone_2.erase('E');
    std::vector<std::string> with_new = without_5_12_2;
    with_new.push_back("/new1");
    auto first_new = gone_2;
    first_new['H'] = "/new1";
    with_new.push_back("/new2");
    auto second_new = first_new;
    second_new['O'] = "/new2";
    // Then one more: only /d2 is away, and gives its letter up.
    std::vector<std::string> with_third = with_new;
    with_third.push_back("/new3");
    auto third_new = second_new;
    third_new['E'] = "/new3";
    // Every letter names a drive that is there: nothing past Z:.
    std::vector<std::string> overfull = with_third;
    overfull.push_back("/new4");
    cases.push_back({"letters exhausted: the drive away longest gives its letter up",
                     {},
                     {{all, letters, 100},
                      {without_5, gone_5, 200},
                      {without_5_12, gone_12, 300},
                      {without_5_12_2, gone_2, 400},
                      {with_new, second_new, 500},
                      {with_third, third_new, 600},
                      {overfull, third_new, 700}}});
  }
  // Dates written by hand decide too, and a line away with no date yet
  // counts as gone only now.
  {
    std::vector<RememberedLetter> remembered;
    std::vector<std::string> there;
    std::map<char, std::string> letters;
    for (int i = 0; i < 23; ++i) {
      const std::string drive = "/d" + std::to_string(i + 1);
      RememberedLetter line{static_cast<char>('D' + i), drive, {}};
      if (i == 3) line.absent_since = 900;  // G:
      if (i == 7) line.absent_since = 100;  // K:, away longest
      remembered.push_back(line);
      if (i == 3 || i == 7 || i == 9) continue;  // M: is away with no date
      there.push_back(drive);
      letters[line.letter] = drive;
    }
    auto with_new = there;
    with_new.push_back("/new");
    auto after = letters;
    after['K'] = "/new";
    cases.push_back(
        {"letters exhausted: dates written by hand", remembered, {{with_new, after, 1000}}});
  }
  return cases;
}

TEST(LastingLetters, DrivesComeAndGo) {
  for (const Case& test : Cases()) {
    SCOPED_TRACE(test.name);
    // As a settings file holds them: a kept line replaces the first of its
    // letter, and lines repeated by hand stay.
    std::vector<RememberedLetter> memory = test.remembered;
    for (std::size_t step = 0; step < test.pictures.size(); ++step) {
      SCOPED_TRACE("picture " + std::to_string(step + 1));
      const Picture& want = test.pictures[step];
      LetterChanges changes;
      const LinuxDriveLetters letters =
          GiveLastingLetters(PictureOf(want.drives), memory, want.now, changes);
      ReplaceLetterLines(memory, changes.keep);
      EXPECT_EQ(letters[2].mount_point, "/");
      for (int index = 3; index < DriveCount; ++index) {
        const char letter = static_cast<char>('A' + index);
        const auto found = want.letters.find(letter);
        EXPECT_EQ(letters[index].mount_point, found == want.letters.end() ? "" : found->second)
            << letter << ":";
      }
    }
  }
}

TEST(LastingLetters, StampsTheDrivesGoneAndClearsTheOnesBack) {
  testing::RunLetterMemory memory;
  LetterChanges first;
  GiveLastingLetters(PictureOf({"/a", "/b"}), memory.Recall(), 100, first);
  EXPECT_EQ(first.keep, (std::vector<RememberedLetter>{{'D', "/a", {}}, {'E', "/b", {}}}));
  memory.Keep(first.keep);

  LetterChanges gone;
  GiveLastingLetters(PictureOf({"/b"}), memory.Recall(), 200, gone);
  EXPECT_EQ(gone.keep, (std::vector<RememberedLetter>{{'D', "/a", 200}}));
  memory.Keep(gone.keep);

  // Still away later: the date it went stays, and nothing is to be kept.
  LetterChanges still;
  GiveLastingLetters(PictureOf({"/b"}), memory.Recall(), 300, still);
  EXPECT_TRUE(still.keep.empty());

  LetterChanges back;
  GiveLastingLetters(PictureOf({"/a", "/b"}), memory.Recall(), 400, back);
  EXPECT_EQ(back.keep, (std::vector<RememberedLetter>{{'D', "/a", {}}}));
}

TEST(LastingLetters, SaysWhyEachIgnoredLineIsIgnored) {
  LetterChanges changes;
  GiveLastingLetters(PictureOf({}),
                     {{'C', "/data", {}},
                      {'B', "/mnt/floppy", {}},
                      {'E', "/mnt/one", {}},
                      {'E', "/mnt/two", {}},
                      {'F', "/mnt/one", {}},
                      {'G', "/", {}}},
                     100, changes);
  ASSERT_EQ(changes.complaints.size(), 5u);
  EXPECT_EQ(changes.complaints[0].Text(),
            "C=/data: C: is always the filesystem mounted at /; line ignored");
  EXPECT_EQ(changes.complaints[1].Text(),
            "B=/mnt/floppy: B: is kept for a floppy drive; line ignored");
  EXPECT_EQ(changes.complaints[2].Text(),
            "E=/mnt/two: E: is named twice; the first line counts, this one is ignored");
  EXPECT_EQ(changes.complaints[3].Text(),
            "F=/mnt/one: /mnt/one already has a letter on an earlier line; line ignored");
  EXPECT_EQ(changes.complaints[4].Text(), "G=/: / is always C:; line ignored");
}

}  // namespace
}  // namespace quorbel
