#include "ui/qt/bar_popup_menu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

#include "ui/main_form.h"

namespace quorbel::qt {
namespace {

// The menu key, or Shift+F10 on keyboards without one, as everywhere else.
bool AsksForTheMenu(const QKeyEvent& key) {
  if (key.key() == Qt::Key_Menu) return true;
  return key.key() == Qt::Key_F10 && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

}  // namespace

BarPopupMenu::BarPopupMenu(QWidget& owner) : QObject(&owner) {
  PopupMenu1 = new QMenu(&owner);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  FontSize1 = PopupMenu1->addAction(QStringLiteral("Font"));
  FontSize1->setObjectName(QStringLiteral("FontSize1"));
  N1 = PopupMenu1->addSeparator();
  N1->setObjectName(QStringLiteral("N1"));
  // The version and credit lines are there to be read; choosing one does
  // nothing.
  pm1 = PopupMenu1->addAction(QString::fromLatin1(kVersionCaption));
  pm1->setObjectName(QStringLiteral("pm1"));
  pm2 = PopupMenu1->addAction(QString::fromLatin1(kCreditLine1));
  pm2->setObjectName(QStringLiteral("pm2"));
  pm3 = PopupMenu1->addAction(QString::fromLatin1(kCreditLine2));
  pm3->setObjectName(QStringLiteral("pm3"));
}

BarPopupMenu::~BarPopupMenu() = default;

void BarPopupMenu::AttachTo(QWidget& widget) {
  widget.installEventFilter(this);
}

void BarPopupMenu::PopupAt(const QPoint& global) {
  if (PopupMenu1->isVisible()) return;
  PopupMenu1->popup(global);
}

bool BarPopupMenu::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr) return false;
  switch (event->type()) {
    case QEvent::ContextMenu: {
      // Some platforms raise this on the press; the menu waits for the
      // release, so only the keyboard's request is served here.
      const auto* request = static_cast<QContextMenuEvent*>(event);
      if (request->reason() != QContextMenuEvent::Mouse) {
        PopupAt(widget->mapToGlobal(QPoint(0, 0)));
      }
      return true;
    }
    case QEvent::KeyPress: {
      if (!AsksForTheMenu(*static_cast<QKeyEvent*>(event))) return false;
      PopupAt(widget->mapToGlobal(QPoint(0, 0)));
      return true;
    }
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::RightButton) return false;
      PopupAt(mouse->globalPosition().toPoint());
      return true;
    }
    default:
      return false;
  }
}

}  // namespace quorbel::qt
