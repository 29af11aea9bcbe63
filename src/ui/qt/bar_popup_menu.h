// The bottom bar's pop-up menu and what opens it: the right button released
// anywhere on the bar, or the keyboard's menu key (or Shift+F10) on one of
// its controls.
#pragma once

#include <QObject>

class QAction;
class QMenu;
class QWidget;

namespace quorbel::qt {

class BarPopupMenu : public QObject {
  Q_OBJECT

 public:
  explicit BarPopupMenu(QWidget& owner);
  ~BarPopupMenu() override;

  // Makes widget open the menu; its children are not included.
  void AttachTo(QWidget& widget);

  QMenu* PopupMenu1 = nullptr;
  QAction* FontSize1 = nullptr;
  QAction* N1 = nullptr;
  QAction* pm1 = nullptr;
  QAction* pm2 = nullptr;
  QAction* pm3 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PopupAt(const QPoint& global);
};

}  // namespace quorbel::qt
