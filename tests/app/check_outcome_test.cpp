// A check's judgement, shared by every system's check: which levels judge
// which filesystem, what the command line changes, when the run is UNKNOWN.
#include "app/check_outcome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/fake_profile.h"

namespace quorbel {
namespace {

constexpr std::uint64_t kGB = 1000 * 1000 * 1000;

FilesystemAnswer Measured(std::string name, char letter, std::uint64_t used_gb) {
  FilesystemAnswer answer;
  answer.name = std::move(name);
  answer.letter = letter;
  answer.type = kDriveFixed;
  answer.condition = SlotCondition::kFigures;
  answer.space = {100 * kGB, (100 - used_gb) * kGB, (100 - used_gb) * kGB, 0, 0};
  return answer;
}

TEST(JudgeCheck, ALetterTakesItsOwnLevelsAnythingElseTheDefaults) {
  testing::FakeProfile file;
  file.values[{"Alert", "UsedPercent"}] = "80";
  file.values[{"Alert D:", "UsedPercent"}] = "95";
  file.values[{"Alert E:", "FreeBelow"}] = "oops";
  const AlertLimits limits = ReadAlertLimits(file);
  const std::vector<FilesystemAnswer> answers = {Measured("D:\\", 'D', 90), Measured("/srv", 0, 90),
                                                 Measured("E:\\", 'E', 70)};

  RunOutcome outcome = JudgeCheck(answers, limits, ParseMonitorArguments({"--check"}));
  ASSERT_EQ(outcome.verdicts.size(), 3u);
  EXPECT_EQ(outcome.verdicts[0].state, DriveState::kOk);       // 95% for D:
  EXPECT_EQ(outcome.verdicts[1].state, DriveState::kWarning);  // 80% for the rest
  EXPECT_EQ(outcome.verdicts[2].state, DriveState::kOk);
  EXPECT_EQ(outcome.result, CheckResult::kWarning);
  ASSERT_EQ(outcome.problems.size(), 1u);  // the value that could not be read
  EXPECT_NE(outcome.problems[0].find("FreeBelow"), std::string::npos);

  outcome = JudgeCheck(answers, limits, ParseMonitorArguments({"--check", "-c", "85%"}));
  EXPECT_EQ(outcome.verdicts[0].state, DriveState::kCritical);
  EXPECT_EQ(outcome.verdicts[1].state, DriveState::kCritical);
  EXPECT_EQ(outcome.result, CheckResult::kCritical);
}

TEST(JudgeCheck, AFilesystemNotMeasuredIsAProblemAndMakesAnOkRunUnknown) {
  FilesystemAnswer refused;
  refused.name = "F:\\";
  refused.letter = 'F';
  refused.condition = SlotCondition::kNotMeasured;
  refused.reason = "not measured: no thread could be started";
  const MonitorOptions options = ParseMonitorArguments({"--check"});

  RunOutcome outcome = JudgeCheck({Measured("C:\\", 'C', 10), refused}, {}, options);
  EXPECT_EQ(outcome.result, CheckResult::kUnknown);
  EXPECT_EQ(outcome.problems,
            std::vector<std::string>{"F:\\ not measured: no thread could be started"});

  // A filesystem at a level says more than one that could not be asked.
  outcome = JudgeCheck({Measured("C:\\", 'C', 99), refused}, {},
                       ParseMonitorArguments({"--check", "-w", "90%"}));
  EXPECT_EQ(outcome.result, CheckResult::kWarning);
}

}  // namespace
}  // namespace quorbel
