// When a scheduled run tells the desktop about a drive at a level, and what
// it says. A run every hour would otherwise repeat the same news every hour:
// a drive is shown again only when its state has changed since the last
// notice (newly at warning, newly at critical) or, at the same level, when it
// is at least one per cent fuller and an hour has passed. The last notice of
// each drive is a mark the caller keeps between runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "drives/drive_states.h"

namespace quorbel {

// How far a drive at the same level must have filled since its last notice
// before it is shown again, and how long after that notice at the least.
inline constexpr int kNoticeShareStep = 1;
inline constexpr std::int64_t kNoticeQuietSeconds = 60 * 60;

// The last notice shown for a drive: its level (warning or critical), the
// used share then, and when (seconds since the epoch).
struct NoticeMark {
  DriveState state = DriveState::kWarning;
  int used_share = 0;
  std::int64_t shown_at = 0;
  friend bool operator==(const NoticeMark&, const NoticeMark&) = default;
};

// One notification as the desktop shows it: a short summary naming the
// drive and its state, and a body with its figures.
struct DesktopNotice {
  char letter = 'A';
  DriveState state = DriveState::kWarning;
  std::string summary;  // "/home is at the warning level"
  std::string body;     // "F: 93% used (limit 90%), 8.5 GB free of 120 GB"
};

// What a run does about one drive: the notice to show, if any, and the mark
// to keep afterwards (nothing: no mark; the same as before: leave it).
struct NoticeDecision {
  std::optional<DesktopNotice> notice;
  std::optional<NoticeMark> mark;
};

// The decision for a drive judged now, given its last mark. A drive back
// under its levels loses its mark, so that reaching one again is news; one
// that went down from critical to warning keeps a warning mark (no notice).
// A drive that could not be judged this time (no figures) keeps its mark.
// The mark of a notice is the one to keep once the notice was shown; when
// it could not be shown, the caller keeps the old one.
NoticeDecision DecideNotice(const DriveVerdict& verdict, const std::optional<NoticeMark>& last,
                            std::int64_t now);

// The notice for a drive at a level, whatever was shown before.
DesktopNotice NoticeFor(const DriveVerdict& verdict);

// A mark as the settings file keeps it: "warning 91 1797548400". Nothing
// back from text that is not one, which counts as no notice shown.
std::string FormatNoticeMark(const NoticeMark& mark);
std::optional<NoticeMark> ParseNoticeMark(std::string_view text);

}  // namespace quorbel
