// The look of the form's own controls: its font and the check boxes, which
// must fit their captions into the widths the bar gives them.
#pragma once

#include <QFont>
#include <QProxyStyle>

namespace quorbel::qt {

// A sans-serif able to show Japanese at 12 pixels, or the toolkit's default
// face at that size when none is installed.
QFont FormQFont();

// The form font a little narrower: the Japanese faces found here draw Latin
// wider than the form was laid out for, and "Unknown" would lose its last
// letters in its 65 pixels.
QFont CheckBoxQFont(QFont form_font);

// Puts the caption closer to a standard-sized tick box, as the bar's
// original look did, so that the captions fit their boxes.
class CheckBoxStyle : public QProxyStyle {
 public:
  CheckBoxStyle();
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
};

}  // namespace quorbel::qt
