// The window's controls: names, captions, places, sizes, tab order, fonts
// and the limits on the window's size.
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "ui/qt/outer_bounds.h"
#include "window_fixture.h"

namespace quorbel::testing {
namespace {

struct BoxCase {
  const char* name;
  const char* caption;
  QRect geometry;
};

constexpr BoxCase kBoxCases[] = {
    {"CBVHD", "HardDisk", {8, 16, 73, 17}},  {"CBVRV", "Removable", {80, 16, 81, 17}},
    {"CBVCD", "CD-ROM", {160, 16, 73, 17}},  {"CBVRT", "Remote", {232, 16, 65, 17}},
    {"CBVUN", "Unknown", {296, 16, 65, 17}},
};

using LayoutTest = QtWindowTest;

TEST_F(LayoutTest, CheckBoxesHaveTheirCaptionsPlacesAndSizesLeftToRight) {
  Open();
  int previous_right = 0;
  for (const BoxCase& expected : kBoxCases) {
    SCOPED_TRACE(expected.name);
    auto* box = window->findChild<QCheckBox*>(QString::fromLatin1(expected.name));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QString::fromLatin1(expected.caption));
    EXPECT_EQ(box->geometry(), expected.geometry);
    EXPECT_EQ(box->parentWidget(), controls().GroupBox1);
    EXPECT_GE(box->x(), previous_right - 1);  // in a row, in this order
    previous_right = box->geometry().right();
  }
}

TEST_F(LayoutTest, EveryCaptionFitsBesideItsTick) {
  Open();
  for (QCheckBox* box : controls().boxes) {
    SCOPED_TRACE(box->text().toStdString());
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), room.width());
  }
  EXPECT_LE(controls().Button1->fontMetrics().horizontalAdvance(controls().Button1->text()),
            controls().Button1->width() - 6);
}

TEST_F(LayoutTest, ReportFillsTheWindowAboveABarThatHoldsTheBoxesAndRefresh) {
  Open();
  for (const QSize client : {QSize(446, 246), QSize(700, 500), QSize(460, 90)}) {
    SCOPED_TRACE(client.width());
    window->resize(client);
    ASSERT_EQ(window->size(), client);
    const qt::FormControls& c = controls();
    EXPECT_EQ(c.Panel2->geometry(), QRect(0, client.height() - 41, client.width(), 41));
    EXPECT_EQ(c.Memo1->geometry(), QRect(0, 0, client.width(), client.height() - 41));
    EXPECT_EQ(c.GroupBox1->geometry(), QRect(0, 0, 369, 41));
    EXPECT_EQ(c.Panel1->geometry(), QRect(client.width() - 70, 0, 70, 41));
    EXPECT_EQ(c.Button1->parentWidget(), c.Panel1);
    EXPECT_EQ(c.Button1->geometry(), QRect(2, 10, 65, 25));
  }
  EXPECT_EQ(controls().Button1->text(), QStringLiteral("REFRESH"));
  EXPECT_TRUE(controls().GroupBox1->title().isEmpty());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorbel"));
}

TEST_F(LayoutTest, TabGoesThroughRefreshThenTheBoxesInTheirOwnOrderButNeverTheReport) {
  Open();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  controls().Button1->setFocus(Qt::TabFocusReason);
  QStringList order{QApplication::focusWidget()->objectName()};
  for (int step = 0; step < 6; ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(order.join(QLatin1Char(' ')),
            QStringLiteral("Button1 CBVHD CBVUN CBVRV CBVRT CBVCD Button1"));
}

TEST_F(LayoutTest, FirstControlInTheKeyboardOrderHasTheFocusWhenTheWindowOpens) {
  Open();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  ASSERT_NE(QApplication::focusWidget(), nullptr) << "no control has the focus";
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Button1"));
}

// Space, Enter and the keypad's Enter each press the focused REFRESH once;
// Enter on a focused check box neither refreshes nor ticks it.
TEST_F(LayoutTest, SpaceEnterAndKeypadEnterPressTheFocusedRefresh) {
  Open();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  for (const KeyCase& c : {KeyCase{"Space", Qt::Key_Space, Qt::NoModifier},
                           KeyCase{"Enter", Qt::Key_Return, Qt::NoModifier},
                           KeyCase{"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(QApplication::focusWidget(), controls().Button1);
    const int scans = source.scans;
    QTest::keyClick(controls().Button1, c.key, c.modifiers);
    EXPECT_EQ(source.scans, scans + 1);
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), controls().boxes[kBoxHardDisk]);
  const int scans = source.scans;
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    QTest::keyClick(controls().boxes[kBoxHardDisk], key);
  }
  EXPECT_EQ(source.scans, scans);
  EXPECT_TRUE(controls().boxes[kBoxHardDisk]->isChecked());
}

TEST_F(LayoutTest, ReportViewIsReadOnlyWrapsAndScrollsOnlyUpAndDown) {
  Open();
  QPlainTextEdit& memo = *controls().Memo1;
  EXPECT_TRUE(memo.isReadOnly());
  EXPECT_EQ(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_NE(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_FALSE(memo.focusPolicy() & Qt::TabFocus);
  // Typing changes nothing.
  const QString before = memo.toPlainText();
  memo.setFocus();
  QTest::keyClicks(memo.viewport(), QStringLiteral("xyz"));
  QTest::keyClick(memo.viewport(), Qt::Key_Backspace);
  EXPECT_EQ(memo.toPlainText(), before);
}

TEST_F(LayoutTest, EveryVisibleControlShowsTheArrow) {
  Open();
  const qt::FormControls& c = controls();
  EXPECT_EQ(c.Memo1->viewport()->cursor().shape(), Qt::ArrowCursor);
  for (QWidget* widget : c.bar()) {
    SCOPED_TRACE(widget->objectName().toStdString());
    EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);
  }
}

TEST_F(LayoutTest, FormFontIsAJapaneseSansSerifAtTwelvePixels) {
  Open();
  const QFont font = window->font();
  EXPECT_EQ(font.pixelSize(), 12);
  bool japanese_installed = false;
  for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese)) {
    if (!QFontDatabase::isFixedPitch(family)) japanese_installed = true;
  }
  if (!japanese_installed) GTEST_SKIP() << "no Japanese sans-serif face installed here";
  EXPECT_TRUE(
      QFontDatabase::writingSystems(QFontInfo(font).family()).contains(QFontDatabase::Japanese))
      << QFontInfo(font).family().toStdString();
  EXPECT_EQ(controls().Button1->font().pixelSize(), 12);
}

TEST_F(LayoutTest, WindowIsNeverLeftNarrowerThan450) {
  Open();
  const QMargins frame = qt::FrameMargins(*window);
  const int sides = frame.left() + frame.right();
  struct Case {
    int outer_asked;
    int outer_kept;
  };
  for (const Case c : {Case{100, 450}, Case{300, 450}, Case{449, 450}, Case{451, 451}}) {
    SCOPED_TRACE(c.outer_asked);
    window->resize(c.outer_asked - sides, 200);
    EXPECT_EQ(window->frameGeometry().width(), c.outer_kept);
  }
  EXPECT_EQ(window->minimumWidth(), 450 - frame.left() - frame.right());
}

// A line of the report (0 the header) where the view lays it out, in its
// viewport: the text cursor's rectangle at the line's start is as high as
// that line.
QRectF ReportLine(QPlainTextEdit& memo, int line) {
  QTextCursor start(memo.document()->findBlockByNumber(line));
  return memo.cursorRect(start);
}

// The header and the first drive line under it, both whole. A header
// wider than the view wraps (as the report always does): then its first two
// rows show whole, as a line of that font is what the least height counts.
bool HeaderAndFirstDriveShow(QPlainTextEdit& memo) {
  if (memo.document()->blockCount() < 2) return false;
  const QRectF header = ReportLine(memo, 0);
  if (header.isEmpty() || header.top() < 0) return false;
  if (memo.document()->firstBlock().layout()->lineCount() > 1) {
    return header.top() + 2 * header.height() <= memo.viewport()->height();
  }
  const QRectF drive = ReportLine(memo, 1);
  return !drive.isEmpty() && drive.top() >= header.bottom() &&
         drive.bottom() <= memo.viewport()->height();
}

// However low it is asked to be, the window keeps the bar, the report's
// header and the first drive line under it, in the report's own font, in
// sight; no lower a window would do, and a larger font raises the least
// height with it.
TEST_F(LayoutTest, WindowIsNeverLowerThanTheBarTheHeaderAndOneDriveLine) {
  Open();
  for (const int points : {10, 6, 20, 48}) {
    SCOPED_TRACE(points);
    window->SetReportFont({"Monospace", points});
    for (const int asked : {5, 0, 40, 41}) {
      window->resize(500, asked);
      ASSERT_EQ(window->height(), window->minimumHeight());
      const qt::FormControls& c = controls();
      EXPECT_EQ(c.Panel2->geometry(), QRect(0, window->height() - 41, 500, 41));
      EXPECT_TRUE(HeaderAndFirstDriveShow(*c.Memo1))
          << "viewport " << c.Memo1->viewport()->height();
    }
    // Room for a third line would be more than the least.
    const QRectF header = ReportLine(*controls().Memo1, 0);
    EXPECT_LT(controls().Memo1->viewport()->height(), header.top() + 3 * header.height());
    window->resize(500, 400);
    EXPECT_EQ(window->height(), 400) << "larger heights are kept";
  }
  window->SetReportFont({"Monospace", 6});
  window->resize(500, 0);
  const int least_small = window->height();
  window->SetReportFont({"Monospace", 40});
  EXPECT_GT(window->height(), least_small) << "a larger font grows a window at its least";
  EXPECT_TRUE(HeaderAndFirstDriveShow(*controls().Memo1));
}

}  // namespace
}  // namespace quorbel::testing
