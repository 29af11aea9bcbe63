/*
 * Pushes wait cursors onto the application's override stack and counts them, so it never pops more
 * than it pushed.
 */
#include "ui/qt/busy_cursor.h"

#include <QApplication>
#include <QCursor>

namespace quorbel::qt {

BusyCursor::~BusyCursor() {
  while (depth_ > 0) End();
}

void BusyCursor::Begin() {
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  ++depth_;
}

void BusyCursor::End() {
  if (depth_ == 0) return;
  QApplication::restoreOverrideCursor();
  --depth_;
}

}  // namespace quorbel::qt
