// What a screen reader and a keyboard user learn of the window: the names
// and descriptions its accessibility interface gives, and where the focus
// is, drawn, before any key is pressed.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QStyleOptionButton>

#include "window_fixture.h"

namespace quorbel::testing {
namespace {

class ScreenReaderTest : public QtWindowTest {};

TEST_F(ScreenReaderTest, TheReportAndTheGroupOfBoxesHaveNamesAndDescriptions) {
  Open();
  struct Case {
    QWidget* control;
    QAccessible::Role role;
    const char* name;
  };
  const qt::FormControls c = controls();
  const Case cases[] = {
      {c.Memo1, QAccessible::EditableText, "Drive report"},
      {c.GroupBox1, QAccessible::Grouping, "Drive kinds shown"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(test.control);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->role(), test.role);
    EXPECT_EQ(spoken->text(QAccessible::Name), QString::fromLatin1(test.name));
    const QString description = spoken->text(QAccessible::Description);
    EXPECT_FALSE(description.isEmpty());
    EXPECT_NE(description, spoken->text(QAccessible::Name)) << "the description says more";
  }
  // The boxes keep their captions as names.
  for (QCheckBox* box : c.boxes) {
    EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name), box->text());
  }
}

// REFRESH has the focus when the window opens; its ring shows it there at
// once, not only after the first Tab. A click on a box moves the focus and
// the ring goes with it: REFRESH is then drawn otherwise.
TEST_F(ScreenReaderTest, TheFocusRingShowsOnRefreshBeforeAnyKey) {
  Open();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  const qt::FormControls c = controls();
  ASSERT_TRUE(c.Button1->hasFocus());
  QStyleOptionButton option;
  option.initFrom(c.Button1);
  EXPECT_TRUE(option.state & QStyle::State_HasFocus);
  EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange) << "the ring is not drawn";
  const QImage focused = c.Button1->grab().toImage();

  QTest::mouseClick(c.boxes[kBoxRemote], Qt::LeftButton);
  ASSERT_TRUE(c.boxes[kBoxRemote]->hasFocus());
  const QImage unfocused = c.Button1->grab().toImage();
  EXPECT_NE(focused, unfocused) << "REFRESH looks the same with and without the focus";
}

}  // namespace
}  // namespace quorbel::testing
