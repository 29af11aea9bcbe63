/*
 * Checks the parser for the kernel's mount table, working up from one field, through one line, to
 * a whole text. The line parser fills a MountEntry supplied by the caller and reports success as a
 * bool, while the text parser collects the good lines into a vector in their original order. All
 * input is written inline, so nothing here depends on the mounts of the machine running the tests.
 */
#include "drives/linux/mountinfo.h"

#include <gtest/gtest.h>

#include <string>

namespace quorbel::linux_drives {
namespace {

// A backslash and three octal digits stand for one byte: \040 is 4*8 = 32, a space, and \134 is
// 64+24+4 = 92, the backslash itself. The raw strings keep the C++ compiler from decoding the
// escapes first.
TEST(UnescapeMountField, DecodesTheKernelsOctalEscapes) {
  EXPECT_EQ(UnescapeMountField(R"(/media/u/My\040Disk)"), "/media/u/My Disk");
  EXPECT_EQ(UnescapeMountField(R"(a\011b)"), "a\tb");
  EXPECT_EQ(UnescapeMountField(R"(a\012b)"), "a\nb");
  EXPECT_EQ(UnescapeMountField(R"(a\134b)"), "a\\b");
  EXPECT_EQ(UnescapeMountField(R"(\040\040)"), "  ");
  EXPECT_EQ(UnescapeMountField(R"(\303\251t\303\251)"), "\xc3\xa9t\xc3\xa9");  // any byte
}

// Text that doesn't decode passes through unchanged instead of failing: a backslash at the end,
// too few digits, or a digit above 7. \000 is kept too, so no NUL byte enters a path, and so is
// \777, which is 511 and doesn't fit in a byte.
TEST(UnescapeMountField, KeepsWhatIsNotAnEscape) {
  EXPECT_EQ(UnescapeMountField("/plain/path"), "/plain/path");
  EXPECT_EQ(UnescapeMountField(R"(end\)"), R"(end\)");
  EXPECT_EQ(UnescapeMountField(R"(short\04)"), R"(short\04)");
  EXPECT_EQ(UnescapeMountField(R"(not\089octal)"), R"(not\089octal)");
  EXPECT_EQ(UnescapeMountField(R"(nul\000)"), R"(nul\000)");
  EXPECT_EQ(UnescapeMountField(R"(big\777)"), R"(big\777)");
  EXPECT_EQ(UnescapeMountField(""), "");
}

TEST(ParseMountInfoLine, ReadsEveryField) {
  MountEntry entry;
  ASSERT_TRUE(ParseMountInfoLine(
      "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw,errors=continue",
      entry));
  EXPECT_EQ(entry.mount_id, 36u);
  EXPECT_EQ(entry.parent_id, 35u);
  EXPECT_EQ(entry.dev, (DevNumber{98, 0}));
  EXPECT_EQ(entry.root, "/mnt1");
  EXPECT_EQ(entry.mount_point, "/mnt/parent");
  EXPECT_EQ(entry.mount_options, "rw,noatime");
  EXPECT_EQ(entry.fs_type, "ext3");
  EXPECT_EQ(entry.source, "/dev/root");
  EXPECT_EQ(entry.super_options, "rw,errors=continue");
}

// A line may carry any number of optional fields, including none, so the type can't be found at a
// fixed position, only after the lone "-".
TEST(ParseMountInfoLine, OptionalFieldsEndAtTheSeparator) {
  MountEntry entry;
  ASSERT_TRUE(ParseMountInfoLine(
      "1 2 0:5 / /x rw shared:1 master:2 propagate_from:3 unbindable - tmpfs tmpfs rw", entry));
  EXPECT_EQ(entry.fs_type, "tmpfs");
  ASSERT_TRUE(ParseMountInfoLine("1 2 0:5 / /x rw - tmpfs tmpfs rw", entry));
  EXPECT_EQ(entry.fs_type, "tmpfs");
}

TEST(ParseMountInfoLine, UnescapesPathsAndSource) {
  MountEntry entry;
  ASSERT_TRUE(ParseMountInfoLine(
      R"(25 21 0:41 /sub\040dir /mnt/My\040Share rw - cifs //nas/My\040Share rw,vers=3.1.1)",
      entry));
  EXPECT_EQ(entry.root, "/sub dir");
  EXPECT_EQ(entry.mount_point, "/mnt/My Share");
  EXPECT_EQ(entry.source, "//nas/My Share");
}

// Two spaces after the type mean an empty source, so "rw" must stay in the super options and not
// slide into its place. The second parse reuses the entry, which shows that a missing last field
// clears the old "rw".
TEST(ParseMountInfoLine, AcceptsAnEmptySourceAndMissingSuperOptions) {
  MountEntry entry;
  ASSERT_TRUE(ParseMountInfoLine("1 2 0:5 / /x rw - tmpfs  rw", entry));
  EXPECT_EQ(entry.source, "");
  EXPECT_EQ(entry.super_options, "rw");
  ASSERT_TRUE(ParseMountInfoLine("1 2 0:5 / /y rw - tmpfs tmpfs", entry));
  EXPECT_EQ(entry.mount_point, "/y");
  EXPECT_EQ(entry.super_options, "");
}

TEST(ParseMountInfoLine, RejectsMalformedLines) {
  const char* const bad_lines[] = {
      "",
      "garbage",
      "1 2 0:5 / /x rw tmpfs tmpfs rw",          // no separator
      "1 2 0:5 / /x rw -",                       // nothing after it
      "1 2 0:5 / /x rw - tmpfs",                 // no source
      "x 2 0:5 / /x rw - tmpfs tmpfs rw",        // mount id
      "1 -2 0:5 / /x rw - tmpfs tmpfs rw",       // parent id
      "1 2 05 / /x rw - tmpfs tmpfs rw",         // device number
      "1 2 0:5x / /x rw - tmpfs tmpfs rw",       // device number
      "1 2 :5 / /x rw - tmpfs tmpfs rw",         // device number
      "1 2 0:5 / relative rw - tmpfs tmpfs rw",  // mount point not absolute
      "1 2 0:5  /x rw - tmpfs tmpfs rw",         // empty root
      "1 2 0:5 / /x rw -  tmpfs rw",             // empty type
      "1  2 0:5 / /x rw - tmpfs tmpfs rw",       // double space shifts the fields
  };
  for (const char* line : bad_lines) {
    MountEntry entry;
    // The marker proves that a rejected line leaves the caller's mount point as it was, even when
    // the fault comes after that field.
    entry.mount_point = "untouched";
    EXPECT_FALSE(ParseMountInfoLine(line, entry)) << line;
    EXPECT_EQ(entry.mount_point, "untouched") << line;
  }
}

TEST(ParseMountInfo, SkipsMalformedLinesAndKeepsTheOrder) {
  const auto mounts = ParseMountInfo(
      "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "nonsense\n"
      "\n"
      "22 21 0:40 / /b rw - tmpfs tmpfs rw\r\n"
      "23 21 0:41 / /a rw - tmpfs tmpfs rw");  // no final newline
  ASSERT_EQ(mounts.size(), 3u);
  EXPECT_EQ(mounts[0].mount_point, "/");
  EXPECT_EQ(mounts[1].mount_point, "/b");
  // The line ends in \r\n, so this fails if the carriage return stays on the last field.
  EXPECT_EQ(mounts[1].super_options, "rw");
  EXPECT_EQ(mounts[2].mount_point, "/a");
}

// The options pass a million characters. Comparing their size catches truncation, and the second
// mount shows that reading resumes at the right place.
TEST(ParseMountInfo, HandlesVeryLongLines) {
  std::string options = "rw";
  while (options.size() < 1'000'000)
    options += ",lowerdir=/var/lib/docker/overlay2/l/ABCDEFGHIJKLMNOP";
  const std::string text = "1 0 0:52 / / rw - overlay overlay " + options + "\n" +
                           "2 1 0:53 / /tmp rw - tmpfs tmpfs rw\n";
  const auto mounts = ParseMountInfo(text);
  ASSERT_EQ(mounts.size(), 2u);
  EXPECT_EQ(mounts[0].super_options.size(), options.size());
  EXPECT_EQ(mounts[1].mount_point, "/tmp");
}

TEST(ParseMountInfo, EmptyTextGivesNoMounts) {
  EXPECT_TRUE(ParseMountInfo("").empty());
  EXPECT_TRUE(ParseMountInfo("\n\n\n").empty());
}

}  // namespace
}  // namespace quorbel::linux_drives
