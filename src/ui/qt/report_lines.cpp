/*
 * Swaps the text of a plain-text view and puts scroll position and selection back where their
 * lines went. Document positions become line and column pairs, FollowReportPlace maps those from
 * the old lines to the new, and the results become positions again. The old text, scroll value and
 * cursor must all be read before setPlainText, which discards them.
 */
#include "ui/qt/report_lines.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "ui/report_place.h"

namespace quorbel::qt {
namespace {

ReportPoint PointOf(const QTextDocument& document, int position) {
  const QTextBlock block = document.findBlock(position);
  return {static_cast<std::size_t>(block.blockNumber()),
          static_cast<std::size_t>(position - block.position())};
}

// Clamps both parts, so a line past the end lands on the last block and an oversized column such
// as kLineEnd lands at the line's end. A block's length counts its separator: "abc" has length 4,
// so column 3 is the furthest.
int PositionOf(const QTextDocument& document, const ReportPoint& point) {
  const QTextBlock block = document.findBlockByNumber(static_cast<int>(
      std::min<std::size_t>(point.line, static_cast<std::size_t>(document.blockCount() - 1))));
  const auto length = static_cast<std::size_t>(block.length() - 1);
  return block.position() + static_cast<int>(std::min(point.column, length));
}

}  // namespace

void ReplaceReportLines(QPlainTextEdit& report, const std::vector<std::string>& lines) {
  QStringList new_text;
  new_text.reserve(static_cast<qsizetype>(lines.size()));
  for (const std::string& line : lines) new_text.append(QString::fromStdString(line));
  const QString text = new_text.join(QLatin1Char('\n'));
  QTextDocument& document = *report.document();
  const QString old_text = document.toPlainText();
  if (old_text == text) return;

  std::vector<std::string> old_lines;
  for (const QString& line : old_text.split(QLatin1Char('\n'))) {
    old_lines.push_back(line.toStdString());
  }
  // The scroll bar counts lines as shown, a wrapped line as several.
  QScrollBar& bar = *report.verticalScrollBar();
  const int top_value = bar.value();
  // Scrolled past the last line (a view lower than one line) finds none.
  QTextBlock top = document.findBlockByLineNumber(top_value);
  if (!top.isValid()) top = document.lastBlock();
  // Rows of a wrapped top line already scrolled past: value 7 with the block starting at 5 gives
  // 2.
  const int top_offset = top_value - top.firstLineNumber();
  const QTextCursor cursor = report.textCursor();
  ReportPlace place;
  place.top_line = static_cast<std::size_t>(std::max(top.blockNumber(), 0));
  place.anchor = PointOf(document, cursor.anchor());
  place.caret = PointOf(document, cursor.position());
  const ReportPlace now = FollowReportPlace(old_lines, lines, place);

  report.setPlainText(text);
  QTextCursor kept(&document);
  kept.setPosition(PositionOf(document, now.anchor));
  kept.setPosition(PositionOf(document, now.caret), QTextCursor::KeepAnchor);
  report.setTextCursor(kept);

  // Lines are counted once each is laid out at the view's width.
  QAbstractTextDocumentLayout& layout = *document.documentLayout();
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    layout.blockBoundingRect(block);
  }
  const QTextBlock block = document.findBlockByNumber(static_cast<int>(
      std::min<std::size_t>(now.top_line, static_cast<std::size_t>(document.blockCount() - 1))));
  // Set last, since setTextCursor may scroll to show the caret. The offset stays within the line's
  // new rows: 2 becomes 1 if it now wraps into two.
  bar.setValue(block.firstLineNumber() + std::min(top_offset, std::max(block.lineCount() - 1, 0)));
}

}  // namespace quorbel::qt
