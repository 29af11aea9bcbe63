#include "ui/qt/report_font_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <cstdlib>
#include <memory>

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

// The style of family nearest to a weight and slant: the slant first, as a
// slanted report is the most striking change.
QString StyleLike(const QString& family, int weight, bool italic) {
  QString best;
  int best_distance = 0;
  for (const QString& style : QFontDatabase::styles(family)) {
    // Oblique counts as slanted: the database's own italic() says no to it.
    const QFont face = QFontDatabase::font(family, style, 12);
    const int distance =
        (face.italic() != italic ? 10000 : 0) + std::abs(static_cast<int>(face.weight()) - weight);
    if (best.isEmpty() || distance < best_distance) {
      best = style;
      best_distance = distance;
    }
  }
  return best;
}

// Qt's dialog carries the style's name over to the next face picked; a face
// without that name ("Regular" where the last had "Book") gets whichever of
// its styles the dialog happens upon, often a slanted or bold one, which
// the report would then be drawn in until the next start. What carries over
// here is the look: the new face's style nearest in weight and slant.
void KeepStyleAcrossFaces(QFontDialog& dialog) {
  struct Look {
    QString family;
    int weight;
    bool italic;
    bool adjusting = false;
  };
  auto look = std::make_shared<Look>();
  const QFont start = dialog.currentFont();
  *look = {start.family(), start.weight(), start.italic()};
  QObject::connect(&dialog, &QFontDialog::currentFontChanged, &dialog,
                   [&dialog, look](const QFont& font) {
                     if (look->adjusting) return;
                     if (font.family() != look->family) {
                       const QString style = StyleLike(font.family(), look->weight, look->italic);
                       if (!style.isEmpty() && style != font.styleName()) {
                         QFont kept(font.family());
                         kept.setStyleName(style);
                         if (font.pointSize() > 0) kept.setPointSize(font.pointSize());
                         look->adjusting = true;
                         dialog.setCurrentFont(kept);
                         look->adjusting = false;
                       }
                     }
                     const QFont now = dialog.currentFont();
                     *look = {now.family(), now.weight(), now.italic()};
                   });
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
  KeepStyleAcrossFaces(dialog);
  HideEffects(dialog);
  AddApplyButton(dialog, set_font);
  PlaceOnScreen(dialog, owner);
  if (dialog.exec() == QDialog::Accepted) set_font(dialog.selectedFont());
}

}  // namespace quorbel::qt
