/*
 * Works out where a reader's top line and selection belong after a report's lines change. Lines
 * are matched by their first word alone, so one whose other text changed still counts as the same.
 * The top line and the selection's two ends are looked up separately.
 */
#include "ui/report_place.h"

#include <algorithm>
#include <string_view>

namespace quorbel {
namespace {

// Without a non-space character the key is empty, so blank lines match each other.
std::string_view LineKey(std::string_view line) {
  const std::size_t start = std::min(line.find_first_not_of(' '), line.size());
  line.remove_prefix(start);
  return line.substr(0, line.find(' '));
}

// The first match wins when several new lines share a key.
std::optional<std::size_t> LineNow(const std::vector<std::string>& old_lines,
                                   const std::vector<std::string>& new_lines, std::size_t line) {
  if (line >= old_lines.size()) return std::nullopt;
  const std::string_view key = LineKey(old_lines[line]);
  for (std::size_t i = 0; i < new_lines.size(); ++i) {
    if (LineKey(new_lines[i]) == key) return i;
  }
  return std::nullopt;
}

}  // namespace

ReportPlace FollowReportPlace(const std::vector<std::string>& old_lines,
                              const std::vector<std::string>& new_lines, const ReportPlace& place) {
  ReportPlace now;
  now.top_line = LineNow(old_lines, new_lines, place.top_line).value_or(place.top_line);

  const bool forward =
      place.anchor.line < place.caret.line ||
      (place.anchor.line == place.caret.line && place.anchor.column <= place.caret.column);
  const ReportPoint first = forward ? place.anchor : place.caret;
  const ReportPoint last = forward ? place.caret : place.anchor;
  std::optional<ReportPoint> start;
  std::optional<ReportPoint> end;
  for (std::size_t line = first.line; line <= last.line && !start; ++line) {
    if (const auto moved = LineNow(old_lines, new_lines, line)) {
      start = ReportPoint{*moved, line == first.line ? first.column : 0};
    }
  }
  for (std::size_t line = last.line + 1; line-- > first.line && !end;) {
    if (const auto moved = LineNow(old_lines, new_lines, line)) {
      end = ReportPoint{*moved, line == last.line ? last.column : kLineEnd};
    }
  }
  if (!start || !end) {
    now.anchor = now.caret = ReportPoint{now.top_line, 0};
    return now;
  }
  now.anchor = forward ? *start : *end;
  now.caret = forward ? *end : *start;
  return now;
}

}  // namespace quorbel
