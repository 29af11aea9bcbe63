/*
 * Sifts font families by measuring them: one the font database does not call fixed-pitch still
 * passes when its own glyphs for 0x20 to 0x7e share one advance.
 */
#include "ui/qt/aligned_families.h"

#include <QChar>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QSet>
#include <cmath>

namespace quorbel::qt {
namespace {

// Large enough that unequal advances differ by more than rounding.
constexpr int kMeasuredPixels = 64;
// In pixels, about 0.0156: advances of 38.00 and 38.01 count as equal, 38.00 and 38.02 do not.
constexpr qreal kSameAdvance = 1.0 / 64;

}  // namespace

bool DrawsAlignedColumns(const QString& family) {
  if (QFontDatabase::isFixedPitch(family)) return true;
  QFont font(family);
  font.setPixelSize(kMeasuredPixels);
  font.setStyleStrategy(QFont::NoFontMerging);
  const QFontMetricsF metrics(font);
  qreal advance = -1;
  for (char16_t code = 0x20; code < 0x7f; ++code) {
    const QChar character(code);
    if (!metrics.inFont(character)) return false;
    const qreal width = metrics.horizontalAdvance(character);
    if (advance < 0) {
      advance = width;
    } else if (std::abs(width - advance) > kSameAdvance) {
      return false;
    }
  }
  // Glyphs that all measure zero agree with each other, yet such a family is refused.
  return advance > 0;
}

QStringList AlignedFamilies(const QStringList& families) {
  QStringList aligned;
  QSet<QString> seen;
  for (const QString& family : families) {
    if (seen.contains(family) || QFontDatabase::isPrivateFamily(family)) continue;
    seen.insert(family);
    if (DrawsAlignedColumns(family)) aligned << family;
  }
  return aligned;
}

}  // namespace quorbel::qt
