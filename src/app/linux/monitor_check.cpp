#include "app/linux/monitor_check.h"

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "drives/linux/change_watch.h"
#include "drives/linux/monitored_mounts.h"
#include "drives/linux/mount_measurements.h"
#include "messages/standard_error.h"
#include "settings/alert_limit.h"
#include "settings/linux/settings_to_read.h"
#include "settings/program_files.h"
#include "settings/remembered_letters.h"

namespace quorbel {
namespace {

using linux_drives::MountAnswer;

// The letters the settings file holds for mount points, the root's C:
// always: what a user who knows the window's letters finds the filesystem
// by. A letter of a drive that is away names nothing now.
std::map<std::string, char> HeldLetters(Profile& settings) {
  std::map<std::string, char> letters{{"/", 'C'}};
  std::string why;
  for (const auto& [key, value] : settings.ReadSection(kLettersSection)) {
    const auto line = ParseLetterLine(key, value, why);
    if (!line || line->absent_since || line->drive == "/") continue;
    letters.emplace(line->drive, static_cast<char>(std::toupper(line->letter)));
  }
  return letters;
}

SlotCondition ConditionOf(MountAnswer answer) {
  switch (answer) {
    case MountAnswer::kFigures:
      return SlotCondition::kFigures;
    case MountAnswer::kNoAnswer:
      return SlotCondition::kNoAnswer;
    case MountAnswer::kNotMeasured:
      return SlotCondition::kNotMeasured;
    case MountAnswer::kNotMounted:
    case MountAnswer::kUnreadable:
      break;
  }
  return SlotCondition::kUnreadable;
}

std::string ReasonOf(const linux_drives::MountMeasurement& measured, int timeout_seconds) {
  switch (measured.answer) {
    case MountAnswer::kFigures:
      return "";
    case MountAnswer::kNotMounted:
      return "not mounted";
    case MountAnswer::kNoAnswer:
      return "cannot be read (no answer within " + std::to_string(timeout_seconds) + " s)";
    case MountAnswer::kNotMeasured:
      return "not measured: " + measured.reason;
    case MountAnswer::kUnreadable:
      break;
  }
  return "cannot be read";
}

}  // namespace

RunOutcome RunMonitorCheck(const MonitorOptions& options) {
  // An empty path reads as a file with nothing in it: every default.
  const std::unique_ptr<Profile> settings = SystemFileAccess().open_profile(SettingsFileToRead());
  const AlertLimits limits = ReadAlertLimits(*settings);
  for (const std::string& problem : limits.problems) SayOnStandardError(problem);
  const std::map<std::string, char> letters = HeldLetters(*settings);

  RunOutcome outcome;
  linux_drives::MountTableFile table("/proc/self/mountinfo");
  if (table.Refresh() == linux_drives::MountTableFile::Outcome::kMissing) {
    outcome.result = CheckResult::kUnknown;
    outcome.problems.push_back("the mount table /proc/self/mountinfo cannot be read");
    return outcome;
  }
  linux_drives::RememberedSysBlock sys("/sys");
  const linux_drives::MountChoice choice{options.paths, options.include_types,
                                         options.exclude_types, options.exclude_paths};
  const auto mounts = linux_drives::ChooseMounts(table.text(), sys, choice);
  const auto measured = linux_drives::MeasureMounts(
      mounts, table.from_kernel(), static_cast<std::int64_t>(options.timeout_seconds) * 1000);

  for (std::size_t i = 0; i < mounts.size(); ++i) {
    const linux_drives::MonitoredMount& mount = mounts[i];
    FilesystemAnswer answer;
    answer.name = mount.name;
    if (const auto held = letters.find(mount.name); mount.mounted && held != letters.end()) {
      answer.letter = held->second;
    }
    answer.type = mount.mounted ? mount.type : kDriveNoRootDir;
    if (mount.mounted) answer.place = {mount.name, mount.filesystem};
    answer.condition = ConditionOf(measured[i].answer);
    answer.space = measured[i].space;
    answer.reason = ReasonOf(measured[i], options.timeout_seconds);
    const DriveLimits& from_file =
        answer.letter != 0 ? limits.limits[static_cast<std::size_t>(answer.letter - 'A')]
                           : limits.defaults;
    outcome.verdicts.push_back(JudgeFilesystem(answer, WithCommandLine(from_file, options)));
    if (measured[i].answer == MountAnswer::kNotMeasured) {
      outcome.problems.push_back(mount.name + " " + answer.reason);
    }
  }
  outcome.result = WorstResult(outcome.verdicts);
  if (outcome.result == CheckResult::kOk && !outcome.problems.empty()) {
    outcome.result = CheckResult::kUnknown;
  }
  return outcome;
}

}  // namespace quorbel
