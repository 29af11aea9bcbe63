/*
 * Decides whether a drive's verdict is worth a notice, words that notice, and turns marks into
 * text and back. DecideNotice keeps nothing itself: it compares the verdict with the mark passed
 * in and returns the mark to keep, which FormatNoticeMark and ParseNoticeMark carry between runs.
 */
#include "drives/desktop_notices.h"

#include <charconv>

namespace quorbel {
namespace {

// Zero covers the ok state as well as drives that gave no figures; DecideNotice tells these apart.
int LevelRank(DriveState state) {
  switch (state) {
    case DriveState::kWarning:
      return 1;
    case DriveState::kCritical:
      return 2;
    default:
      return 0;
  }
}

std::string DriveName(const DriveVerdict& verdict) {
  if (!verdict.place.path.empty()) return verdict.place.path;
  return std::string(1, verdict.letter) + ":";
}

// Moves text past the number, so that calls in a row read the fields one after another. A number
// too large for its type is refused.
template <typename Number>
bool ReadNumber(std::string_view& text, Number& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

}  // namespace

DesktopNotice NoticeFor(const DriveVerdict& verdict) {
  DesktopNotice notice;
  notice.letter = verdict.letter;
  notice.state = verdict.state;
  notice.summary = DriveName(verdict) + " is at the " +
                   (verdict.state == DriveState::kCritical ? "critical" : "warning") + " level";
  notice.body = AlertText(verdict);
  if (verdict.bytes) {
    notice.body += ", " + ReadableBytes(verdict.bytes->free) + " free of " +
                   ReadableBytes(verdict.bytes->total);
  }
  return notice;
}

NoticeDecision DecideNotice(const DriveVerdict& verdict, const std::optional<NoticeMark>& last,
                            std::int64_t now) {
  const int rank = LevelRank(verdict.state);
  if (rank == 0) {
    // Only a drive measured under its levels is known to be out of trouble.
    if (verdict.state == DriveState::kOk) return {};
    return {std::nullopt, last};
  }
  const int share = verdict.used_share.value_or(0);
  const NoticeMark shown{verdict.state, share, now};
  if (!last || rank > LevelRank(last->state)) return {NoticeFor(verdict), shown};
  if (rank < LevelRank(last->state)) {
    // The old time stays because nothing was shown. The lower level is stored so that a return to
    // critical is news at once, without the quiet hour.
    return {std::nullopt, NoticeMark{verdict.state, share, last->shown_at}};
  }
  const bool fuller = share >= last->used_share + kNoticeShareStep;
  const bool quiet_over = now - last->shown_at >= kNoticeQuietSeconds;
  // After 91% shown at second 1000, 92% is shown from second 4600 on. Until then the old mark
  // stays, so slow growth adds up.
  if (fuller && quiet_over) return {NoticeFor(verdict), shown};
  return {std::nullopt, last};
}

std::string FormatNoticeMark(const NoticeMark& mark) {
  return std::string(StateWord(mark.state)) + " " + std::to_string(mark.used_share) + " " +
         std::to_string(mark.shown_at);
}

std::optional<NoticeMark> ParseNoticeMark(std::string_view text) {
  NoticeMark mark;
  // These words must match what StateWord gives for the two levels.
  if (text.starts_with("warning ")) {
    mark.state = DriveState::kWarning;
    text.remove_prefix(8);
  } else if (text.starts_with("critical ")) {
    mark.state = DriveState::kCritical;
    text.remove_prefix(9);
  } else {
    return std::nullopt;
  }
  if (!ReadNumber(text, mark.used_share) || !ReadNumber(text, mark.shown_at)) return std::nullopt;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (!text.empty() || mark.used_share < 0 || mark.used_share > 100) return std::nullopt;
  return mark;
}

}  // namespace quorbel
