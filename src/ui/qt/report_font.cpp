#include "ui/qt/report_font.h"

#include <QFontInfo>
#include <QString>
#include <algorithm>

namespace quorbel::qt {
namespace {

// A size typed into the settings file by hand can be anything; beyond this
// the glyphs are larger than any screen and only make drawing crawl.
constexpr int kLargestDrawnPoints = 1000;

}  // namespace

QFont AsFixedPitch(QFont font) {
  font.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
  font.setFixedPitch(true);
  return font;
}

QFont ReportQFont(const ReportFont& font) {
  QFont result(QString::fromStdString(font.name));
  // Zero and negative sizes mean nothing to Qt; the face still applies and
  // the size is kept, unchanged, for the settings.
  if (font.size > 0) result.setPointSize(std::min(font.size, kLargestDrawnPoints));
  return AsFixedPitch(result);
}

ReportFont ReportFontOf(const QFont& font) {
  int points = font.pointSize();
  if (points <= 0) points = QFontInfo(font).pointSize();
  return {font.family().toStdString(), points};
}

}  // namespace quorbel::qt
