// What monitors and scripts read: the status line with its performance data
// and the JSON document, built from verdicts.
#include "drives/check_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorbel_version.h"

namespace quorbel {
namespace {

// Nothing is calculated or judged here: share and state are taken as given, so a test has to pass
// figures that agree, such as 40 of 100 GB free with 60.
DriveVerdict Measured(char letter, std::uint64_t total, std::uint64_t free, int share,
                      DriveState state, std::string reason = "", DriveLimits limits = {}) {
  DriveVerdict verdict;
  verdict.letter = letter;
  verdict.type = kDriveFixed;
  verdict.bytes = SpaceBytes{total, free};
  verdict.used_share = share;
  verdict.state = state;
  verdict.reason = std::move(reason);
  verdict.limits = limits;
  return verdict;
}

// The byte figures stay unset, which is what makes the report write null for them and leave the
// drive out of the performance data.
DriveVerdict Unmeasured(char letter, DriveTypeCode type, DriveState state, std::string reason) {
  DriveVerdict verdict;
  verdict.letter = letter;
  verdict.type = type;
  verdict.state = state;
  verdict.reason = std::move(reason);
  return verdict;
}

// Only text closed by a line feed becomes an element. For "a\nb" the list is just a, and start
// ends at 2 against a size of 3, so the dropped rest fails the expectation instead of going
// unnoticed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "the last line ends with a line feed";
  return lines;
}

TEST(CheckReportTest, StatusLineNamesTheWorstDrivesFirstAndCarriesEveryDrivesFigures) {
  const DriveLimits limits{{90, 0}, {0, 1'000'000'000}, {}};
  RunOutcome outcome;
  outcome.result = CheckResult::kCritical;
  // The order by letter is not the order of the report: the error on N: goes before the warning on
  // F:. C: is well and D: has no medium, so neither is named, but C: still gives its figures.
  outcome.verdicts = {
      Measured('C', 100'000'000'000, 40'000'000'000, 60, DriveState::kOk, "", limits),
      Unmeasured('D', kDriveCdrom, DriveState::kNoMedium, "no medium"),
      Measured('F', 100'000'000'000, 8'000'000'000, 92, DriveState::kWarning,
               "92% used (limit 90%)", limits),
      Unmeasured('N', kDriveRemote, DriveState::kError, "cannot be read"),
  };
  // After the used bytes come warning, critical, minimum and maximum. Monitors compare them with
  // the used bytes, so both kinds of limit are turned into that: 90% of 100 GB is 90 GB used, and
  // a floor of 1 GB free is reached at 99 GB used.
  EXPECT_EQ(Lines(CheckStatusText(outcome)),
            (std::vector<std::string>{
                "QUORBEL CRITICAL - N: cannot be read, F: 92% used, 8 GB free | "
                "'C:'=60000000000B;90000000000;99000000000;0;100000000000 "
                "'F:'=92000000000B;90000000000;99000000000;0;100000000000",
                "N: cannot be read",
                "F: 92% used (limit 90%)",
            }));
}

TEST(CheckReportTest, StatusLineWhenAllIsWellOrTheRunFailed) {
  RunOutcome ok;
  ok.verdicts = {Measured('C', 1000, 500, 50, DriveState::kOk),
                 Measured('D', 2000, 2000, 0, DriveState::kOk)};
  // Limits that are not set leave their fields empty, but the semicolons stay so that 0 and the
  // total keep their places.
  EXPECT_EQ(CheckStatusText(ok),
            "QUORBEL OK - 2 drives within their limits | 'C:'=500B;;;0;1000 'D:'=0B;;;0;2000\n");

  RunOutcome none;
  // With no figures at all the bar is left out too.
  EXPECT_EQ(CheckStatusText(none), "QUORBEL OK - no drive measured\n");

  // A file error alone: the check could not do its job. The message keeps
  // to the one line and no bar in it starts performance data.
  RunOutcome failed;
  failed.result = CheckResult::kUnknown;
  failed.verdicts = {Measured('C', 1000, 500, 50, DriveState::kOk)};
  failed.problems = {"ﾌｧｲﾙ /srv/a|b\nc/QUORBEL.LOG を作成できません."};
  EXPECT_EQ(CheckStatusText(failed),
            "QUORBEL UNKNOWN - ﾌｧｲﾙ /srv/a/b c/QUORBEL.LOG を作成できません. | "
            "'C:'=500B;;;0;1000\n");

  // With a drive at a level the line names it first and the file error
  // after it. That its state, not the error, is the run's result is the
  // form's rule, tested through the form in
  // FullnessAlertTest.CriticalDriveWinsOverALogThatCannotBeWritten; here the
  // result is given as the form gives it.
  failed.result = CheckResult::kWarning;
  failed.verdicts[0] = Measured('C', 1000, 50, 95, DriveState::kWarning, "95% used (limit 90%)");
  // Takes the first line alone, since the drive's full reason follows on a line of its own.
  EXPECT_EQ(
      Lines(CheckStatusText(failed)).front(),
      "QUORBEL WARNING - C: 95% used, 50 B free, ﾌｧｲﾙ /srv/a/b c/QUORBEL.LOG を作成できません. | "
      "'C:'=950B;;;0;1000");
}

TEST(CheckReportTest, JsonStringsEscapeWhatJsonMustAndReplaceWhatIsNotUtf8) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/mnt/plain", R"("/mnt/plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"line\nnext\r\ttab", R"("line\nnext\r\ttab")"},
      {std::string("nul\0bell\x07\x1f", 10), R"("nul\u0000bell\u0007\u001f")"},
      {"/media/ann/日本語 é", "\"/media/ann/日本語 é\""},
      {"\x7f", "\"\x7f\""},
      // Bytes that are not UTF-8 each become U+FFFD: a stray continuation,
      // a lead without its tail, an overlong form, a surrogate, past U+10FFFF.
      {"a\x80z", R"("a\ufffdz")"},
      {"a\xC3", R"("a\ufffd")"},
      {"\xC0\xAF", R"("\ufffd\ufffd")"},
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
      {"\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
      {"\xE6\x97", R"("\ufffd\ufffd")"},
  };
  for (const auto& [text, json] : cases) EXPECT_EQ(JsonString(text), json) << json;
}

TEST(CheckReportTest, JsonReportHoldsEveryListedDrive) {
  RunOutcome outcome;
  // By the convention of monitoring plugins critical is exit status 2.
  outcome.result = CheckResult::kCritical;
  // In these limits a zero means not set and has to come out as null, not as a level of 0.
  DriveVerdict c = Measured('C', 1000, 400, 60, DriveState::kOk, "", {{90, 0}, {0, 100}, {}});
  c.place = {"/", "ext4"};
  // Total and free, so 97 are used. That is past the limit of 95 set below, yet the state stays
  // ok: the report writes the state it is given and does not judge again.
  c.inodes = InodeCounts{100, 3};
  c.limits.inodes = {95, 0};
  DriveVerdict e = Unmeasured('E', kDriveRemovable, DriveState::kNoMedium, "no medium");
  DriveVerdict n = Unmeasured('N', kDriveRemote, DriveState::kError, "cannot be read");
  // A drive that cannot be read still shows its path and filesystem, and the quotes in the path
  // must be escaped.
  n.place = {"/mnt/\"x\"", "fuse.sshfs"};
  outcome.verdicts = {c, e, n};
  outcome.problems = {"p"};
  // Compares the whole document, so spacing and the order of keys count as well. These verdicts
  // have no name, hence no "name" key before the letter.
  EXPECT_EQ(
      JsonReport(outcome),
      "{\n"
      "  \"program\": \"quorbel\", \"version\": \"" QUORBEL_VERSION_TEXT
      "\",\n"
      "  \"status\": \"CRITICAL\", \"exit_status\": 2,\n"
      "  \"problems\": [\"p\"],\n"
      "  \"drives\": [\n"
      "    {\"letter\": \"C\", \"kind\": \"hard disk\", \"path\": \"/\", \"filesystem\": "
      "\"ext4\",\n"
      "     \"total_bytes\": 1000, \"used_bytes\": 600, \"free_bytes\": 400, \"used_percent\": "
      "60,\n"
      "     \"state\": \"ok\", \"reason\": null,\n"
      "     \"limits\": {\"warning\": {\"used_percent\": 90, \"free_below_bytes\": null}, "
      "\"critical\": {\"used_percent\": null, \"free_below_bytes\": 100}},\n"
      "     \"inodes\": {\"total\": 100, \"used\": 97, \"free\": 3, \"used_percent\": 97}, "
      "\"inode_limits\": {\"warning\": 95, \"critical\": null}},\n"
      "    {\"letter\": \"E\", \"kind\": \"removable\", \"path\": null, \"filesystem\": null,\n"
      "     \"total_bytes\": null, \"used_bytes\": null, \"free_bytes\": null, \"used_percent\": "
      "null,\n"
      "     \"state\": \"no medium\", \"reason\": \"no medium\",\n"
      "     \"limits\": {\"warning\": {\"used_percent\": null, \"free_below_bytes\": null}, "
      "\"critical\": {\"used_percent\": null, \"free_below_bytes\": null}},\n"
      "     \"inodes\": null, \"inode_limits\": {\"warning\": null, \"critical\": null}},\n"
      "    {\"letter\": \"N\", \"kind\": \"network\", \"path\": \"/mnt/\\\"x\\\"\", "
      "\"filesystem\": \"fuse.sshfs\",\n"
      "     \"total_bytes\": null, \"used_bytes\": null, \"free_bytes\": null, \"used_percent\": "
      "null,\n"
      "     \"state\": \"error\", \"reason\": \"cannot be read\",\n"
      "     \"limits\": {\"warning\": {\"used_percent\": null, \"free_below_bytes\": null}, "
      "\"critical\": {\"used_percent\": null, \"free_below_bytes\": null}},\n"
      "     \"inodes\": null, \"inode_limits\": {\"warning\": null, \"critical\": null}}\n"
      "  ]\n"
      "}\n");
  const std::string empty = JsonReport(RunOutcome{});
  EXPECT_NE(empty.find("\"drives\": []\n}\n"), std::string::npos) << empty;
}

}  // namespace
}  // namespace quorbel

namespace quorbel {
namespace {

TEST(CheckReportTest, AFilesystemGoesByItsNameWithDfsFigures) {
  FilesystemAnswer answer;
  answer.name = "/srv/it's";
  answer.place = {"/srv/it's", "ext4"};
  answer.type = kDriveFixed;
  answer.condition = SlotCondition::kFigures;
  // Total, available to users, and free including root's reserve. Used is 1,000,000 - 150,000 =
  // 850,000. The share is taken of used plus available, 850,000 of 950,000 or 89.5%, and rounded
  // up to 90 as df does.
  answer.space = {1'000'000, 100'000, 150'000};  // 50 kB kept for root
  FilesystemAnswer gone;
  gone.name = "/mnt/gone";
  gone.type = kDriveNoRootDir;
  gone.condition = SlotCondition::kUnreadable;
  gone.reason = "not mounted";
  RunOutcome outcome;
  outcome.result = CheckResult::kCritical;
  // Here the state comes from JudgeFilesystem, unlike the hand-made verdicts above: 90% passes the
  // share of 80, while 100,000 available is not below the floor of 50,000, so it is a warning.
  outcome.verdicts = {JudgeFilesystem(answer, {{80, 0}, {0, 50'000}, {}}),
                      JudgeFilesystem(gone, {{80, 0}, {0, 0}, {}})};
  // The levels use the same base of 950,000: 80% gives 760,000, and the floor of 50,000 gives
  // 900,000. The maximum is still the full 1,000,000. A single quote in a name is doubled inside
  // the quoted label and left alone in the text.
  EXPECT_EQ(Lines(CheckStatusText(outcome)),
            (std::vector<std::string>{
                "QUORBEL CRITICAL - /mnt/gone not mounted, /srv/it's 90% used, 100 kB free | "
                "'/srv/it''s'=850000B;760000;900000;0;1000000",
                "/mnt/gone not mounted", "/srv/it's 90% used (limit 80%)"}));
  const std::string json = JsonReport(outcome);
  EXPECT_NE(json.find("{\"name\": \"/srv/it's\", \"letter\": null, \"kind\": \"hard disk\""),
            std::string::npos)
      << json;
  // Used and free add up to 950,000, not to the total; the difference is root's reserve.
  EXPECT_NE(json.find("\"total_bytes\": 1000000, \"used_bytes\": 850000, \"free_bytes\": 100000, "
                      "\"used_percent\": 90"),
            std::string::npos)
      << json;
}

}  // namespace
}  // namespace quorbel
