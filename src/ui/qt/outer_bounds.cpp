/*
 * Converts between the client area Qt sizes a window by and the outer rectangle. Sizing rests on
 * the frame margins known at that moment, so MainWindow places the window again once it is framed.
 */
#include "ui/qt/outer_bounds.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace quorbel::qt {
namespace {

// What the common window managers' title bars measure at the usual scale.
constexpr int kUsualTitleBarHeight = 24;

WindowBounds BoundsOf(const QRect& rect) {
  return {rect.x(), rect.y(), rect.width(), rect.height()};
}

}  // namespace

QMargins FrameMargins(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  return handle != nullptr ? handle->frameMargins() : QMargins();
}

WindowBounds OuterBounds(const QWidget& window) {
  if (window.isMinimized()) {
    // normalGeometry leaves the frame out, while frameGeometry below already has it.
    return BoundsOf(window.normalGeometry().marginsAdded(FrameMargins(window)));
  }
  return BoundsOf(window.frameGeometry());
}

int TitleBarHeight(const QWidget& window) {
  const int top = FrameMargins(window).top();
  return top > 0 ? top : kUsualTitleBarHeight;
}

std::vector<WindowBounds> ScreenWorkAreas() {
  std::vector<WindowBounds> areas;
  for (const QScreen* screen : QGuiApplication::screens()) {
    areas.push_back(BoundsOf(screen->availableGeometry()));
  }
  return areas;
}

void SetOuterBounds(QWidget& window, const WindowBounds& bounds) {
  const QMargins frame = FrameMargins(window);
  // resize takes the client size but move the frame's corner, so only the size loses the margins:
  // 400 wide with 4-pixel sides gives 392.
  window.resize(std::max(0, bounds.width - frame.left() - frame.right()),
                std::max(0, bounds.height - frame.top() - frame.bottom()));
  window.move(bounds.left, bounds.top);
}

}  // namespace quorbel::qt
