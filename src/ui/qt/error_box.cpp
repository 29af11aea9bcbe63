/*
 * Shows an error in a modal box, running a nested event loop until an answer or the time limit
 * ends it.
 */
#include "ui/qt/error_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "ui/main_form.h"

namespace quorbel::qt {

void ShowErrorBox(const QString& text, int close_after_ms) {
  // The window may be deleted while the box's loop runs; the guarded pointer then turns null.
  const QPointer<QWidget> was_active = QApplication::activeWindow();
  QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kApplicationTitle), text,
                  QMessageBox::Ok);
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.setWindowModality(Qt::ApplicationModal);
  // The box's own, on the window's thread, gone with the box.
  QTimer time_up;
  time_up.setSingleShot(true);
  QObject::connect(&time_up, &QTimer::timeout, &box, [&box] { box.done(QMessageBox::Ok); });
  // Zero or less sets no limit: the box waits for its user.
  if (close_after_ms > 0) time_up.start(close_after_ms);
  box.exec();
  if (was_active != nullptr && was_active->isVisible()) was_active->activateWindow();
}

}  // namespace quorbel::qt
