#include "ui/qt/report_font_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include "ui/form_design.h"
#include "ui/qt/outer_bounds.h"

namespace quorbel::qt {
namespace {

// The report font keeps only face, size and style: underline and strikeout
// would be lost at the next start, so the dialog does not offer them. Their
// place stays, or the sample beside them would be squeezed to nothing.
void HideEffects(QFontDialog& dialog) {
  for (QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
    if (group->findChildren<QCheckBox*>().isEmpty()) continue;
    QSizePolicy policy = group->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    group->setSizePolicy(policy);
    group->hide();
  }
}

void AddApplyButton(QFontDialog& dialog, const FontSetter& set_font) {
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  if (buttons == nullptr) return;
  QPushButton* apply = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::ApplyRole);
  apply->setObjectName(QStringLiteral("Apply"));
  QObject::connect(apply, &QPushButton::clicked, &dialog,
                   [&dialog, &set_font] { set_font(dialog.currentFont()); });
}

void PlaceOnScreen(QFontDialog& dialog, const QWidget& owner) {
  const QScreen* screen = owner.screen();
  if (screen == nullptr) return;
  dialog.adjustSize();
  // The dialog is not framed yet; the owner's frame is the best guess of
  // the one the window manager will give it.
  const QMargins frame = FrameMargins(owner);
  const QSize outer = dialog.size().grownBy(frame);
  dialog.move(FontDialogPosition(screen->geometry(), outer));
}

}  // namespace

QPoint FontDialogPosition(const QRect& screen, const QSize& outer) {
  const DesignPoint at = FontDialogPlace({screen.x(), screen.y(), screen.width(), screen.height()},
                                         outer.width(), outer.height());
  return {at.x, at.y};
}

void RunReportFontDialog(QWidget& owner, const QFont& start, const FontSetter& set_font) {
  QFontDialog dialog(&owner);
  dialog.setObjectName(QStringLiteral("FontDialog1"));
  dialog.setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::MonospacedFonts);
  dialog.setCurrentFont(start);
  HideEffects(dialog);
  AddApplyButton(dialog, set_font);
  PlaceOnScreen(dialog, owner);
  if (dialog.exec() == QDialog::Accepted) set_font(dialog.selectedFont());
}

}  // namespace quorbel::qt
