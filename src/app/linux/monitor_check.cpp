/*
 * Does one check from start to end: reads the limits and letters from the settings, chooses mounts
 * from the kernel's table, measures them and passes the answers to JudgeCheck. The two switches
 * translate a measurement into the condition and the reason that a FilesystemAnswer carries.
 * Chosen mounts and their measurements are matched by index, so neither list may be reordered or
 * filtered between the two calls. A missing mount table ends the run early as UNKNOWN.
 */
#include "app/linux/monitor_check.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/check_outcome.h"
#include "drives/drive_states.h"
#include "drives/linux/change_watch.h"
#include "drives/linux/drive_letters.h"
#include "drives/linux/lasting_letters.h"
#include "drives/linux/monitored_mounts.h"
#include "drives/linux/mount_measurements.h"
#include "messages/errors.h"
#include "messages/standard_error.h"
#include "platform/linux/system_text.h"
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
  std::map<std::string, char> letters{{"/", kRootLetter}};
  std::string why;
  for (const SectionLine& held : settings.ReadSection(kLettersSection)) {
    if (!held.has_value) continue;
    const auto line = ParseLetterLine(held.key, held.value, why);
    // A line that does not parse is skipped, and the explanation left in why is not used here.
    if (!line || line->absent_since) continue;
    const std::string drive = NormalisedDrivePath(line->drive);
    if (drive == "/") continue;
    // emplace keeps an entry that is already there, so the first line for a drive wins: with D and
    // then E held for /data, the map says D.
    letters.emplace(drive, static_cast<char>(std::toupper(line->letter)));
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
    case MountAnswer::kNoAccess:
      return SlotCondition::kNoAccess;
    case MountAnswer::kGone:
      return SlotCondition::kGone;
    // A path that is not mounted shares the condition of an unreadable one. They are told apart by
    // the reason text and by the type kDriveNoRootDir set in RunMonitorCheck.
    case MountAnswer::kNotMounted:
    case MountAnswer::kUnreadable:
      break;
  }
  return SlotCondition::kUnreadable;
}

std::string ReasonOf(const linux_drives::MountMeasurement& measured, const std::string& name,
                     int timeout_seconds) {
  switch (measured.answer) {
    case MountAnswer::kFigures:
      return "";
    case MountAnswer::kNotMounted:
      return "not mounted";
    case MountAnswer::kNoAnswer:
      // The reason is built from milliseconds, so 5 seconds are passed as 5000.
      return NoAnswerReason(std::int64_t{timeout_seconds} * 1000);
    case MountAnswer::kNotMeasured:
      return NotMeasuredReason(measured.reason);
    case MountAnswer::kNoAccess:
      return NoAccessReason(SystemErrorText(measured.error));
    case MountAnswer::kGone:
      return GoneReason(name);
    case MountAnswer::kUnreadable:
      break;
  }
  // Error 0 means there is no system error to quote, so the text is left empty.
  return UnreadableReason(measured.error != 0 ? SystemErrorText(measured.error) : "");
}

}  // namespace

RunOutcome RunMonitorCheck(const MonitorOptions& options) {
  // An empty path reads as a file with nothing in it: every default.
  const std::unique_ptr<Profile> settings = SystemFileAccess().open_profile(SettingsFileToRead());
  const AlertLimits limits = ReadAlertLimits(*settings);
  // An agent (Zabbix) merges standard error into the document it parses:
  // with --json the limits that cannot be read are said in it alone.
  if (options.output != MonitorOutput::kJson) {
    for (const std::string& problem : limits.problems) SayOnStandardError(problem);
  }
  const std::map<std::string, char> letters = HeldLetters(*settings);

  linux_drives::MountTableFile table("/proc/self/mountinfo");
  // Must come before text() is used below, since this call reads the table.
  if (table.Refresh() == linux_drives::MountTableFile::Outcome::kMissing) {
    RunOutcome outcome;
    outcome.result = CheckResult::kUnknown;
    // The limits' problems go first, the order JudgeCheck keeps as well.
    outcome.problems = limits.problems;
    outcome.problems.push_back("the mount table /proc/self/mountinfo cannot be read");
    return outcome;
  }
  linux_drives::RememberedSysBlock sys("/sys");
  const linux_drives::MountChoice choice{options.paths, options.include_types,
                                         options.exclude_types, options.exclude_paths};
  const auto mounts = linux_drives::ChooseMounts(table.text(), sys, choice);
  const auto measured = linux_drives::MeasureMounts(
      mounts, table.from_kernel(), static_cast<std::int64_t>(options.timeout_seconds) * 1000);

  std::vector<FilesystemAnswer> answers;
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    const linux_drives::MonitoredMount& mount = mounts[i];
    FilesystemAnswer answer;
    answer.name = mount.name;
    // The settings may hold a letter for a folder where nothing is mounted now; such an answer
    // goes without a letter.
    if (const auto held = letters.find(mount.name); mount.mounted && held != letters.end()) {
      answer.letter = held->second;
    }
    // A named path that is not mounted has no filesystem type to show, and its place stays empty
    // too.
    answer.type = mount.mounted ? mount.type : kDriveNoRootDir;
    if (mount.mounted) answer.place = {mount.name, mount.filesystem};
    answer.condition = ConditionOf(measured[i].answer);
    answer.space = measured[i].space;
    answer.reason = ReasonOf(measured[i], mount.name, options.timeout_seconds);
    answers.push_back(std::move(answer));
  }
  return JudgeCheck(answers, limits, options);
}

}  // namespace quorbel
