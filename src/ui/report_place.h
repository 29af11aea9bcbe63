// Where the reader's place goes when the report's lines are replaced: a
// rescan can come at any moment (a drive mounted by the system) while
// someone has scrolled down or selected lines to copy. Both windows follow
// this one rule, each turning it into its own control's positions.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace quorbel {

// A place in the report: a line and a column in it. kLineEnd stands for
// the end of the line, whatever its length.
struct ReportPoint {
  std::size_t line = 0;
  std::size_t column = 0;
  bool operator==(const ReportPoint&) const = default;
};
inline constexpr std::size_t kLineEnd = std::numeric_limits<std::size_t>::max();

struct ReportPlace {
  std::size_t top_line = 0;  // the line at the top of the view
  ReportPoint anchor;        // where the selection began
  ReportPoint caret;         // where it ends; the same as anchor when nothing is selected
  bool operator==(const ReportPlace&) const = default;
};

// The place in new_lines that keeps place in old_lines. A line is known by
// its first word (the drive's letter, or the header's). The top line stays
// at the top while it is there, else the view keeps its line number
// (clamped by the view). The selection keeps the lines that are still there
// between its ends, and their direction; when none is left it is none, and
// the caret goes to the top line. Columns are kept where the same line
// holds them (clamped by the view).
ReportPlace FollowReportPlace(const std::vector<std::string>& old_lines,
                              const std::vector<std::string>& new_lines, const ReportPlace& place);

}  // namespace quorbel
