// The window carries the program's icon, built in, with a sharp image of
// its own at every size a desktop asks for.
#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>

#include "window_fixture.h"

namespace quorbel::testing {
namespace {

using WindowIconTest = QtWindowTest;

TEST_F(WindowIconTest, HasOneImageForEachDrawnSize) {
  Open();
  const QIcon icon = window->windowIcon();
  ASSERT_FALSE(icon.isNull()) << "the icon's images are not built into the program";
  const QList<QSize> sizes = icon.availableSizes();
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(sizes.contains(QSize(size, size)));
    const QImage image = icon.pixmap(QSize(size, size)).toImage();
    EXPECT_EQ(image.size(), QSize(size, size));
    // The middle is the gauge, never see-through.
    EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
  }
}

// At 16 pixels the gauge must still read: a filled part, then an empty one.
TEST_F(WindowIconTest, GaugeReadsAtSixteenPixels) {
  Open();
  const QImage image = window->windowIcon().pixmap(QSize(16, 16)).toImage();
  const QColor filled = image.pixelColor(4, 7);
  const QColor empty = image.pixelColor(12, 7);
  EXPECT_GT(filled.green(), filled.red() + 60) << "the filled part is not green";
  EXPECT_GT(empty.lightness(), 200) << "the empty part is not light";
  EXPECT_LT(QColor(image.pixel(8, 3)).lightness(), 80) << "no dark drive edge above the gauge";
}

}  // namespace
}  // namespace quorbel::testing
