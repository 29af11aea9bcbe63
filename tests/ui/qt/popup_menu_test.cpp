// The bar's pop-up menu: its items, and that the right button's release
// anywhere on the bar, or the menu key on a bar control, opens it there.
#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>

#include "quorbel_version.h"
#include "window_fixture.h"

namespace quorbel::testing {
namespace {

// Sends mouse and key events to the controls of the bar and checks when and where the pop-up menu
// opens, what it holds and what its items do. Open() has to come first in each test, since the
// helpers look the menu and its items up in the current window. Tests that open the menu
// repeatedly wait until it shows, check its position and shut it again through CloseMenu(), so
// that a menu left over from one control cannot pass for the next one's.
class PopupMenuTest : public QtWindowTest {
 protected:
  QMenu& Menu() { return *window->findChild<QMenu*>(QStringLiteral("PopupMenu1")); }
  // Null when no action of that name is a child of the menu.
  QAction* Item(const char* name) { return Menu().findChild<QAction*>(QString::fromLatin1(name)); }
  // Hiding a menu that is already shut changes nothing, so this may be called whether or not it
  // opened.
  void CloseMenu() {
    Menu().hide();
    WaitUntil([this] { return !Menu().isVisible(); });
  }
};

// Object names, not captions. Memo1 is absent because the report view has a menu of its own.
const char* const kBarControls[] = {"Panel2", "Panel1", "Button1", "GroupBox1", "CBVHD",
                                    "CBVRV",  "CBVCD",  "CBVRT",   "CBVUN"};

TEST_F(PopupMenuTest, HoldsFontASeparatorTheVersionAndTwoCreditLines) {
  Open();
  const QList<QAction*> items = Menu().actions();
  // Stops the test here on a wrong count, as the fixed indexes below would run past the end of a
  // shorter list.
  ASSERT_EQ(items.size(), 5);
  EXPECT_EQ(items[0]->text(), QStringLiteral("Font"));
  EXPECT_EQ(items[0]->objectName(), QStringLiteral("FontSize1"));
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[1]->objectName(), QStringLiteral("N1"));
  // The release the build was made from, as its generated header names it.
  EXPECT_EQ(items[2]->text(), QStringLiteral("Quorbel Ver." QUORBEL_VERSION_TEXT));
  // The same credit lines as the Windows window's, and README's.
  EXPECT_EQ(items[3]->text(), QStringLiteral("Drive space at a glance"));
  EXPECT_EQ(items[4]->text(), QStringLiteral("By the Quorbel developers"));
  for (int i = 2; i < 5; ++i) {
    // The names count from 1 while the items start at index 2: items[2] is pm1 and items[4] is
    // pm3.
    EXPECT_EQ(items[i]->objectName(), QStringLiteral("pm%1").arg(i - 1));
    EXPECT_FALSE(items[i]->text().isEmpty());
    EXPECT_FALSE(items[i]->isSeparator());
  }
}

TEST_F(PopupMenuTest, RightButtonReleasedOnAnyBarControlOpensItAtThePointer) {
  Open();
  for (const char* name : kBarControls) {
    SCOPED_TRACE(name);
    auto* control = window->findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(control, nullptr);
    const QPoint at(5, 6);

    QTest::mousePress(control, Qt::RightButton, {}, at);
    // On X11 the toolkit asks for a context menu on the press already.
    QContextMenuEvent on_press(QContextMenuEvent::Mouse, at, control->mapToGlobal(at));
    // sendEvent returns after the handlers have run, so a menu opened directly by this request
    // would already be visible at the next check.
    QApplication::sendEvent(control, &on_press);
    EXPECT_FALSE(Menu().isVisible()) << "opened before the button was released";

    QTest::mouseRelease(control, Qt::RightButton, {}, at);
    ASSERT_TRUE(WaitUntil([this] { return Menu().isVisible(); }));
    // The point is relative to the control, so a menu placed by window or bar coordinates would
    // fail for controls that lie further in.
    EXPECT_EQ(Menu().pos(), control->mapToGlobal(at));
    CloseMenu();
  }
}

TEST_F(PopupMenuTest, MenuKeyOrShiftF10OpensItAtTheFocusedBarControlsCorner) {
  Open();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  struct Keys {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  for (const Keys keys :
       {Keys{Qt::Key_Menu, Qt::NoModifier}, Keys{Qt::Key_F10, Qt::ShiftModifier}}) {
    // The casts give the braced list one element type; a button pointer and a check box pointer
    // would not deduce to one.
    for (QWidget* control : {static_cast<QWidget*>(controls().Button1),
                             static_cast<QWidget*>(controls().boxes[kBoxRemote])}) {
      SCOPED_TRACE(control->objectName().toStdString() + " key " + std::to_string(keys.key));
      control->setFocus(Qt::TabFocusReason);
      QTest::keyClick(control, keys.key, keys.modifiers);
      ASSERT_TRUE(WaitUntil([this] { return Menu().isVisible(); }));
      // The keyboard has no pointer position to go by, so the control's top left corner is
      // expected.
      EXPECT_EQ(Menu().pos(), control->mapToGlobal(QPoint(0, 0)));
      CloseMenu();
    }
  }
}

// F10 alone, or with another modifier, is not the menu's key.
TEST_F(PopupMenuTest, OtherF10ChordsLeaveTheMenuShut) {
  Open();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  controls().boxes[kBoxHardDisk]->setFocus(Qt::TabFocusReason);
  // Shift with Control is in the list to show that Shift must be the only modifier, not merely one
  // of those held.
  for (const Qt::KeyboardModifiers modifiers :
       {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
        Qt::ShiftModifier | Qt::ControlModifier}) {
    QTest::keyClick(controls().boxes[kBoxHardDisk], Qt::Key_F10, modifiers);
    // There is no event to wait for when nothing should happen; the pause gives a menu that opens
    // late the time to be seen.
    QTest::qWait(50);
    EXPECT_FALSE(Menu().isVisible()) << static_cast<int>(modifiers);
    // A failed EXPECT does not end the loop, so a menu that did open is shut before the next
    // chord.
    CloseMenu();
  }
}

TEST_F(PopupMenuTest, ReportViewKeepsItsOwnEditMenu) {
  Open();
  QWidget* viewport = controls().Memo1->viewport();
  QTest::mouseRelease(viewport, Qt::RightButton, {}, QPoint(20, 20));
  QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(20, 20),
                            viewport->mapToGlobal(QPoint(20, 20)));
  QApplication::sendEvent(viewport, &request);
  // Waits for whatever popup comes up, not for a particular one, so that the bar's menu opening
  // here by mistake is caught below.
  ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
  auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown, &Menu());
  EXPECT_FALSE(Menu().isVisible());
  shown->close();
}

TEST_F(PopupMenuTest, VersionAndCreditItemsDoNothing) {
  Open();
  ErrorBoxes boxes;
  ModalHand any_dialog([](QWidget& dialog) { dialog.close(); });
  // Taken before the items are triggered, to compare report, geometry and scan count afterwards.
  const QString report = ReportText();
  const QRect geometry = window->geometry();
  const int scans = source.scans;
  for (QAction* item : {Item("pm1"), Item("pm2"), Item("pm3")}) {
    item->trigger();
  }
  EXPECT_EQ(any_dialog.seen(), 0);
  EXPECT_TRUE(boxes.texts().empty());
  EXPECT_EQ(ReportText(), report);
  EXPECT_EQ(window->geometry(), geometry);
  EXPECT_EQ(source.scans, scans);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(PopupMenuTest, FontItemOpensTheFontDialog) {
  Open();
  QString opened;
  // Has to be in place before trigger(): the name it stores is read right after that call returns,
  // so the dialog must be met and closed by then.
  ModalHand hand([&opened](QWidget& dialog) {
    opened = dialog.objectName();
    dialog.close();
  });
  Item("FontSize1")->trigger();
  EXPECT_EQ(opened, QStringLiteral("FontDialog1"));
}

}  // namespace
}  // namespace quorbel::testing
