// A rescan while someone reads the report: nothing moves when nothing
// changed, and when lines come or go the line at the top of the view and
// the selected lines that are still there stay as they were.
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>

#include "window_fixture.h"

namespace quorbel::testing {
namespace {

class ReportPlaceTest : public QtWindowTest {
 protected:
  ReportPlaceTest() { FillEveryLetter(); }

  // A drive on every letter from C: on: more lines than the view shows.
  void FillEveryLetter() {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      source[letter] = letter < 'C' ? FakeDrive{} : Disk(50'000'000'000);
    }
  }
  static FakeDrive Disk(std::uint64_t available) {
    return MountedDrive(kDriveFixed, 200'000'000'000, available);
  }

  // Scrolled to the bottom with the lines of V: to X: selected, as a reader
  // about to copy them leaves it.
  void ReadTheBottom() {
    Open();
    // Room for a few lines, far fewer than the report holds: the least
    // height's two and three more.
    window->resize(window->width(),
                   window->minimumHeight() + 3 * controls().Memo1->fontMetrics().height());
    QApplication::processEvents();
    QPlainTextEdit& memo = *controls().Memo1;
    QScrollBar& bar = *memo.verticalScrollBar();
    bar.setValue(bar.maximum());
    ASSERT_GT(bar.value(), 0) << "the report fits: nothing to scroll";
    QTextCursor selection(memo.document());
    selection.setPosition(LineStart('V'));
    selection.setPosition(LineStart('Y'), QTextCursor::KeepAnchor);
    memo.setTextCursor(selection);
    bar.setValue(bar.maximum());
  }

  int LineStart(char letter) const {
    const QString prefix = QStringLiteral(" %1:").arg(QLatin1Char(letter));
    for (QTextBlock block = controls().Memo1->document()->begin(); block.isValid();
         block = block.next()) {
      if (block.text().startsWith(prefix)) return block.position();
    }
    ADD_FAILURE() << "no line for " << letter;
    return 0;
  }

  QString TopLine() const {
    const QPlainTextEdit& memo = *controls().Memo1;
    return memo.document()->findBlockByLineNumber(memo.verticalScrollBar()->value()).text();
  }

  QString Selected() const { return controls().Memo1->textCursor().selectedText(); }

  void Rescan() {
    const int scans = source.scans;
    window->form().DrivesChanged();
    ASSERT_TRUE(WaitUntil([&] { return source.scans > scans; })) << "no rescan";
    QApplication::processEvents();
  }
};

TEST_F(ReportPlaceTest, ARescanThatChangesNothingTouchesNothing) {
  ReadTheBottom();
  QPlainTextEdit& memo = *controls().Memo1;
  const int value = memo.verticalScrollBar()->value();
  const QString selected = Selected();
  ASSERT_FALSE(selected.isEmpty());
  QSignalSpy changes(memo.document(), &QTextDocument::contentsChanged);

  Rescan();

  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(memo.verticalScrollBar()->value(), value);
  EXPECT_EQ(Selected(), selected);
}

TEST_F(ReportPlaceTest, LinesThatComeOrGoKeepTheTopLineAndTheSelectionStillThere) {
  const struct {
    const char* name;
    std::function<void(FakeDriveSource&)> change;
    QString selected;  // the selected lines' letters after the rescan
  } cases[] = {
      {"an unrelated drive above goes", [](FakeDriveSource& s) { s['G'] = {}; }, "VWX"},
      {"a drive above comes back", [](FakeDriveSource& s) { s['B'] = s['C']; }, "VWX"},
      {"a drive above changes its figures", [](FakeDriveSource& s) { s['D'] = Disk(1'000'000); },
       "VWX"},
      {"a selected drive goes", [](FakeDriveSource& s) { s['W'] = {}; }, "VX"},
      {"every selected drive goes", [](FakeDriveSource& s) { s['V'] = s['W'] = s['X'] = {}; }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReadTheBottom();
    const QString top = TopLine();
    c.change(source);

    Rescan();

    if (ReportLists(*controls().Memo1, top.toLatin1()[1])) {
      EXPECT_EQ(TopLine().left(4), top.left(4)) << top.toStdString();
    } else {
      // The view stays as far down as it was, or as it now can.
      const QScrollBar& bar = *controls().Memo1->verticalScrollBar();
      EXPECT_EQ(bar.value(), bar.maximum()) << top.toStdString();
    }
    QString letters;
    for (const QString& line : Selected().split(QChar::ParagraphSeparator)) {
      if (line.size() > 2 && line[2] == QLatin1Char(':')) letters += line[1];
    }
    EXPECT_EQ(letters, c.selected) << Selected().toStdString();
    window.reset();
    FillEveryLetter();
  }
}

}  // namespace
}  // namespace quorbel::testing
