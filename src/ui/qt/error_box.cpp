#include "ui/qt/error_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "ui/main_form.h"

namespace quorbel::qt {

void ShowErrorBox(const QString& text) {
  const QPointer<QWidget> was_active = QApplication::activeWindow();
  QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kApplicationTitle), text,
                  QMessageBox::Ok);
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  if (was_active != nullptr && was_active->isVisible()) was_active->activateWindow();
}

}  // namespace quorbel::qt
