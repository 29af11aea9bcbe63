// Where the reader's place goes when a rescan replaces the report's lines.
#include "ui/report_place.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quorbel {

// Stays outside the unnamed namespace, beside ReportPlace, where GoogleTest finds it by
// argument-dependent lookup.
void PrintTo(const ReportPlace& p, std::ostream* out) {
  *out << "top " << p.top_line << ", " << p.anchor.line << ":" << p.anchor.column << " to "
       << p.caret.line << ":" << p.caret.column;
}

namespace {

// The cases below name these lines by index: 0 is the heading, 1 is C:, and so on to 5 for G:.
const std::vector<std::string> kBefore{
    "Drive   Total       Used             Free",
    " C:     100 GB     50 GB (50%)     50 GB",
    " D:  CD-ROM",
    " E:      16 GB      8 GB (50%)      8 GB",
    " F:       1 TB    250 GB (25%)    750 GB",
    " G:      32 GB     16 GB (50%)     16 GB",
};

// Indexes count in kBefore, not in the shortened result: Without({1}) drops C:, which moves E:
// from 3 to 2.
std::vector<std::string> Without(std::initializer_list<std::size_t> gone) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < kBefore.size(); ++i) {
    if (std::find(gone.begin(), gone.end(), i) == gone.end()) lines.push_back(kBefore[i]);
  }
  return lines;
}

TEST(FollowReportPlace, KeepsTheTopLineAndTheSelectedLinesStillThere) {
  std::vector<std::string> b_came = kBefore;
  b_came.insert(b_came.begin() + 1, " B:       1 GB      1 GB (100%)     0 GB");
  std::vector<std::string> figures_changed = kBefore;
  // Only the text after the letter differs, so a place on D: must be followed by its letter, not
  // by comparing whole lines.
  figures_changed[2] = " D:     700 MB    700 MB (100%)     0 MB";
  const struct {
    const char* name;
    std::vector<std::string> after;
    ReportPlace before;
    ReportPlace expected;
  } cases[] = {
      {"nothing changed", kBefore, {3, {4, 2}, {5, 7}}, {3, {4, 2}, {5, 7}}},
      {"a line above goes", Without({1}), {3, {4, 0}, {5, 7}}, {2, {3, 0}, {4, 7}}},
      {"a line above comes", b_came, {3, {4, 0}, {5, 7}}, {4, {5, 0}, {6, 7}}},
      {"a line's figures change", figures_changed, {2, {2, 1}, {2, 4}}, {2, {2, 1}, {2, 4}}},
      {"a selected line in the middle goes",
       Without({3}),
       {0, {2, 0}, {4, 9}},
       {0, {2, 0}, {3, 9}}},
      {"the selection's first line goes: the next one from its start",
       Without({2}),
       {0, {2, 3}, {4, 9}},
       {0, {2, 0}, {3, 9}}},
      {"the selection's last line goes: the one before to its end",
       Without({4}),
       {0, {2, 3}, {4, 9}},
       {0, {2, 3}, {3, kLineEnd}}},
      {"a backward selection stays backward",
       Without({1}),
       {0, {4, 9}, {2, 3}},
       {0, {3, 9}, {1, 3}}},
      {"every selected line goes: none, the caret at the top",
       Without({3, 4}),
       {1, {3, 0}, {4, 5}},
       {1, {1, 0}, {1, 0}}},
      {"the caret's line stays", Without({1}), {0, {4, 3}, {4, 3}}, {0, {3, 3}, {3, 3}}},
      {"the top line goes: the view keeps its line number",
       Without({3}),
       {3, {5, 0}, {5, 0}},
       {3, {4, 0}, {4, 0}}},
      {"everything goes", {}, {3, {4, 0}, {5, 2}}, {3, {3, 0}, {3, 0}}},
  };
  for (const auto& c : cases) {
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the name tells
    // which one failed.
    EXPECT_EQ(FollowReportPlace(kBefore, c.after, c.before), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace quorbel
