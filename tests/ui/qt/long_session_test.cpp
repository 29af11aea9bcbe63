// The real window left open for long: a thousand REFRESH clicks, font
// changes and box clicks, each painted, must not make the program grow.
#include <QCheckBox>
#include <QPushButton>
#include <array>

#include "support/heap_in_use.h"
#include "window_fixture.h"

namespace quorbel::testing {
namespace {

constexpr int kWarmUpRounds = 100;  // every font and size once, and Qt's caches filled
constexpr int kRounds = 1000;
// Well under a thousand rounds of the smallest leak (one report line), well
// over what Qt's caches move by.
constexpr long long kNoise = 48 * 1024;

TEST_F(QtWindowTest, ThousandRefreshesAndFontChangesKeepMemoryFlat) {
  qt::MainWindow& form = Open();
  const std::array<const char*, 4> fonts = {"Terminal", "DejaVu Sans Mono", "Noto Sans Mono CJK JP",
                                            "A Font With A Long Name"};
  const auto round = [&](int i) {
    QTest::mouseClick(controls().Button1, Qt::LeftButton);
    form.SetReportFont({fonts[static_cast<std::size_t>(i) % fonts.size()], 8 + i % 7});
    QTest::mouseClick(controls().boxes[kBoxCdrom], Qt::LeftButton);
    form.repaint();
    QApplication::processEvents();
  };

  EXPECT_LT(HeapGrowth(kWarmUpRounds, kRounds, round), kNoise)
      << "heap in use grew over " << kRounds << " rounds";
  EXPECT_TRUE(ReportLists(*controls().Memo1, 'C'));
  EXPECT_EQ(source.scans, 1 + kWarmUpRounds + kRounds);
}

}  // namespace
}  // namespace quorbel::testing
