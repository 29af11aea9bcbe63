/*
 * Replaces the text of the report's edit control while keeping the view and the selection in
 * place. The control's character positions become lines and columns of the old text,
 * FollowReportPlace carries these over to the new lines, and they become positions again once the
 * new text is set. Lines here are those between CR LF pairs; the control's own count, with wrapped
 * lines, is used only for scrolling.
 */
#include "ui/win32/report_text.h"

#include <algorithm>
#include <string_view>

#include "platform/win32/ansi_text.h"
#include "ui/report_place.h"

namespace quorbel {
namespace {

constexpr std::wstring_view kBreak = L"\r\n";

// The result is never empty: empty text gives one empty line, and a break at the end adds one.
std::vector<std::wstring> SplitLines(std::wstring_view text) {
  std::vector<std::wstring> lines;
  for (;;) {
    const std::size_t end = text.find(kBreak);
    lines.emplace_back(text.substr(0, end));
    if (end == std::wstring_view::npos) return lines;
    text.remove_prefix(end + kBreak.size());
  }
}

ReportPoint PointOf(const std::vector<std::wstring>& lines, std::size_t position) {
  std::size_t line = 0;
  while (line + 1 < lines.size() && position > lines[line].size()) {
    position -= std::min(position, lines[line].size() + kBreak.size());
    ++line;
  }
  return {line, position};
}

// Line and column are clamped, so the position stays within the text.
std::size_t PositionOf(const std::vector<std::wstring>& lines, const ReportPoint& point) {
  if (lines.empty()) return 0;
  const std::size_t line = std::min(point.line, lines.size() - 1);
  std::size_t position = 0;
  for (std::size_t i = 0; i < line; ++i) position += lines[i].size() + kBreak.size();
  return position + std::min(point.column, lines[line].size());
}

std::vector<std::string> Utf8Lines(const std::vector<std::wstring>& lines) {
  std::vector<std::string> utf8;
  utf8.reserve(lines.size());
  for (const std::wstring& line : lines) utf8.push_back(WideToUtf8(line));
  return utf8;
}

int VisibleLineOf(HWND report, std::size_t position) {
  return static_cast<int>(SendMessageW(report, EM_LINEFROMCHAR, position, 0));
}

}  // namespace

void ReplaceReportText(HWND report, const std::vector<std::string>& lines) {
  std::wstring text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += kBreak;
    text += Utf8ToWide(lines[i]);
  }
  // One character more, for the zero GetWindowTextW writes; the resize drops it again.
  std::wstring old_text(static_cast<std::size_t>(GetWindowTextLengthW(report)) + 1, L'\0');
  old_text.resize(static_cast<std::size_t>(
      GetWindowTextW(report, old_text.data(), static_cast<int>(old_text.size()))));
  if (old_text == text) return;

  const std::vector<std::wstring> old_lines = SplitLines(old_text);
  const std::vector<std::wstring> new_lines = SplitLines(text);
  // The edit control counts lines as shown, a wrapped line as several.
  const int first_visible = static_cast<int>(SendMessageW(report, EM_GETFIRSTVISIBLELINE, 0, 0));
  const auto top_start =
      static_cast<std::size_t>(SendMessageW(report, EM_LINEINDEX, first_visible, 0));
  ReportPlace place;
  place.top_line = PointOf(old_lines, top_start).line;
  const int top_offset =
      first_visible - VisibleLineOf(report, PositionOf(old_lines, {place.top_line, 0}));
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(report, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  place.anchor = PointOf(old_lines, start);
  place.caret = PointOf(old_lines, end);
  const ReportPlace now = FollowReportPlace(Utf8Lines(old_lines), lines, place);

  // Drawn once, in its new place.
  SendMessageW(report, WM_SETREDRAW, FALSE, 0);
  // VisibleLineOf answers for the text now in the control, so old positions are asked for before
  // this call and new ones after it.
  SetWindowTextW(report, text.c_str());
  SendMessageW(report, EM_SETSEL, PositionOf(new_lines, now.anchor),
               static_cast<LPARAM>(PositionOf(new_lines, now.caret)));
  const int top =
      VisibleLineOf(report, PositionOf(new_lines, {now.top_line, 0})) + std::max(top_offset, 0);
  const int shown = static_cast<int>(SendMessageW(report, EM_GETFIRSTVISIBLELINE, 0, 0));
  SendMessageW(report, EM_LINESCROLL, 0, top - shown);
  SendMessageW(report, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(report, nullptr, TRUE);
}

}  // namespace quorbel
