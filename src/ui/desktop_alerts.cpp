/*
 * Weighs each verdict against its drive's stored mark, shows what is news, and writes the marks
 * once, after the loop.
 */
#include "ui/desktop_alerts.h"

#include "settings/notice_marks.h"

namespace quorbel {

bool TellDesktop(Profile& profile, const std::vector<DriveVerdict>& verdicts,
                 DesktopNotifier& notifier, std::int64_t now) {
  if (!ReadNotifyWanted(profile)) return true;
  const NoticeMarks before = ReadNoticeMarks(profile);
  NoticeMarks after = before;
  bool shown_none = false;  // once nothing could be shown, nothing more is tried
  for (const DriveVerdict& verdict : verdicts) {
    // A letter below 'A' wraps to a huge index: '@' gives -1, which the one range check also
    // skips.
    const auto index = static_cast<std::size_t>(verdict.letter - 'A');
    if (index >= after.size()) continue;
    NoticeDecision decision = DecideNotice(verdict, before[index], now);
    if (decision.notice) {
      if (shown_none || !notifier.Show(*decision.notice)) {
        shown_none = true;
        continue;
      }
    }
    // Drives without a notice get here even after a failed Show, so their marks are still updated.
    after[index] = decision.mark;
  }
  return WriteNoticeMarks(profile, before, after);
}

}  // namespace quorbel
