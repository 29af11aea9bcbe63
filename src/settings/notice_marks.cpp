/*
 * Maps an array of optional marks, indexed by drive, to one-letter keys and back, comparing two
 * such arrays to choose what to store.
 */
#include "settings/notice_marks.h"

#include <string>

#include "settings/alert_limit.h"
#include "settings/value_forms.h"

namespace quorbel {
namespace {

std::string LetterKey(std::size_t index) {
  // Index 0 gives "A", 5 gives "F".
  return std::string(1, static_cast<char>('A' + index));
}

}  // namespace

bool ReadNotifyWanted(Profile& profile) {
  return ParseYesNo(profile.ReadString(kAlertSection, "Notify", ""), false);
}

NoticeMarks ReadNoticeMarks(Profile& profile) {
  NoticeMarks marks;
  for (std::size_t index = 0; index < marks.size(); ++index) {
    // A missing key reaches the parser as empty text, like one written empty for a mark that is
    // gone.
    marks[index] = ParseNoticeMark(profile.ReadString(kNotifiedSection, LetterKey(index), ""));
  }
  return marks;
}

bool WriteNoticeMarks(Profile& profile, const NoticeMarks& before, const NoticeMarks& after) {
  std::vector<ProfileEntry> entries;
  for (std::size_t index = 0; index < after.size(); ++index) {
    if (after[index] == before[index]) continue;
    entries.push_back({kNotifiedSection, LetterKey(index),
                       after[index] ? FormatNoticeMark(*after[index]) : std::string()});
  }
  // With no entries the profile is not called, so unchanged marks neither wait for the settings
  // lock nor fail on an unwritable file.
  return entries.empty() || profile.WriteEntries(entries);
}

}  // namespace quorbel
