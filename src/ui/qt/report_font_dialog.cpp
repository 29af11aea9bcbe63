#include "ui/qt/report_font_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QHash>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <cstdlib>
#include <memory>

#include "ui/form_design.h"
#include "ui/qt/aligned_families.h"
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

// Qt's dialog lists as fixed-pitch only the faces fontconfig calls so, which
// leaves out faces such as IPAGothic; with a writing system none of whose
// faces fontconfig calls so ("Japanese") its list goes empty, and OK then
// takes the application's proportional font. So the dialog lists every face
// of the writing system and those that would not draw the report aligned are
// hidden here each time it fills its list: its own rows and their numbers
// stay as it knows them. A hidden face the dialog lands on (its match for a
// font, or its first row) gives way to the last face offered, else to the
// first one shown; with none shown, OK and Apply wait for one.
class FamilyOffer {
 public:
  explicit FamilyOffer(QFontDialog& dialog) {
    const QList<QListView*> lists = dialog.findChildren<QListView*>();
    if (lists.isEmpty()) return;
    list_ = lists.front();
    QObject::connect(list_->model(), &QAbstractItemModel::modelReset, &dialog,
                     [this] { HideUnaligned(); });
    QObject::connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, &dialog,
                     [this](const QModelIndex& now) { Settle(now); });
    HideUnaligned();
    Settle(list_->currentIndex());
  }

  // The face the dialog shows is one its list offers.
  bool Offered() const {
    if (list_ == nullptr) return true;
    const QModelIndex now = list_->currentIndex();
    return now.isValid() && !list_->isRowHidden(now.row());
  }

  // Buttons added after the list was first filled follow it from then on.
  void FollowWith(QPushButton* button) {
    if (button == nullptr) return;
    buttons_ << button;
    button->setEnabled(Offered());
  }

 private:
  void HideUnaligned() {
    const QAbstractItemModel& model = *list_->model();
    for (int row = 0; row < model.rowCount(); ++row) {
      const QString family = model.index(row, 0).data().toString();
      auto known = aligned_.find(family);
      if (known == aligned_.end()) known = aligned_.insert(family, DrawsAlignedColumns(family));
      list_->setRowHidden(row, !*known);
    }
    for (QPushButton* button : buttons_) button->setEnabled(Offered());
  }

  void Settle(const QModelIndex& now) {
    if (settling_) return;
    if (!now.isValid() || list_->isRowHidden(now.row())) {
      const int row = RowToOffer();
      if (row >= 0) {
        settling_ = true;
        list_->setCurrentIndex(list_->model()->index(row, 0));
        settling_ = false;
      }
    }
    if (Offered()) kept_ = list_->currentIndex().data().toString();
    for (QPushButton* button : buttons_) button->setEnabled(Offered());
  }

  int RowToOffer() const {
    const QAbstractItemModel& model = *list_->model();
    int first = -1;
    for (int row = 0; row < model.rowCount(); ++row) {
      if (list_->isRowHidden(row)) continue;
      if (model.index(row, 0).data().toString() == kept_) return row;
      if (first < 0) first = row;
    }
    return first;
  }

  QListView* list_ = nullptr;
  QHash<QString, bool> aligned_;
  QString kept_;
  QList<QPushButton*> buttons_;
  bool settling_ = false;
};

void AddApplyButton(QFontDialog& dialog, FamilyOffer& offer, const FontSetter& set_font) {
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  if (buttons == nullptr) return;
  QPushButton* apply = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::ApplyRole);
  apply->setObjectName(QStringLiteral("Apply"));
  QObject::connect(apply, &QPushButton::clicked, &dialog, [&dialog, &offer, &set_font] {
    if (offer.Offered()) set_font(dialog.currentFont());
  });
  offer.FollowWith(apply);
  offer.FollowWith(buttons->button(QDialogButtonBox::Ok));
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
  // Which faces are of fixed pitch is decided by FamilyOffer, not by Qt.
  dialog.setOptions(QFontDialog::DontUseNativeDialog);
  FamilyOffer offer(dialog);
  dialog.setCurrentFont(start);
  KeepStyleAcrossFaces(dialog);
  HideEffects(dialog);
  AddApplyButton(dialog, offer, set_font);
  PlaceOnScreen(dialog, owner);
  if (dialog.exec() == QDialog::Accepted && offer.Offered()) set_font(dialog.selectedFont());
}

}  // namespace quorbel::qt
