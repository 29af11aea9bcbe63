/*
 * Keeps the form's text and tick boxes within the fixed pixel sizes of its design. FormQFont picks
 * the window's font, CheckBoxQFont narrows a copy of it for the boxes, and one CheckBoxStyle
 * serves them all.
 */
#include "ui/qt/form_style.h"

#include <QApplication>
#include <QFontDatabase>
#include <QString>
#include <QStyleFactory>

namespace quorbel::qt {
namespace {

constexpr int kFormFontPixels = 12;
constexpr int kCheckBoxStretch = 90;  // per cent of the face's own width
constexpr int kIndicatorSize = 13;
constexpr int kLabelSpacing = 3;

constexpr const char* kJapaneseFaces[] = {
    "Noto Sans CJK JP", "Noto Sans JP", "Source Han Sans JP", "IPAPGothic",
    "IPAexGothic",      "TakaoPGothic", "VL PGothic",         "Droid Sans Japanese",
};

}  // namespace

QFont FormQFont() {
  QFont font;
  // The order is the preference: the first installed face wins, and with none of them the default
  // family stays.
  for (const char* face : kJapaneseFaces) {
    if (QFontDatabase::hasFamily(QString::fromLatin1(face))) {
      font.setFamily(QString::fromLatin1(face));
      break;
    }
  }
  font.setPixelSize(kFormFontPixels);
  return font;
}

QFont CheckBoxQFont(QFont form_font) {
  form_font.setStretch(kCheckBoxStretch);
  return form_font;
}

// Over a fresh copy of the application's style: a proxy owns its base.
CheckBoxStyle::CheckBoxStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

int CheckBoxStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                               const QWidget* widget) const {
  // Tick box and gap take 13 + 3 = 16 pixels, which leaves about 49 of a 65-pixel box for its
  // caption.
  switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
      return kIndicatorSize;
    case PM_CheckBoxLabelSpacing:
      return kLabelSpacing;
    default:
      return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

}  // namespace quorbel::qt
