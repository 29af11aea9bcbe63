// The window's outer rectangle, frame included, as the settings keep it.
// A window manager frames the window only once it is mapped, so the frame
// is unknown (zero) before the first show.
#pragma once

#include <QMargins>
#include <vector>

#include "settings/settings.h"

class QWidget;

namespace quorbel::qt {

// Frame around the client area as the window system reports it now.
QMargins FrameMargins(const QWidget& window);

// The outer rectangle to remember: the maximized one for a maximized window,
// the normal one for a minimized window.
WindowBounds OuterBounds(const QWidget& window);

// The height of the window's title bar: the frame's top once it is known,
// a usual title bar's height before.
int TitleBarHeight(const QWidget& window);

// The work areas of every screen (their available geometry), in the same
// coordinates as the window's bounds.
std::vector<WindowBounds> ScreenWorkAreas();

// Moves the frame to left,top and sizes the window so that the frame is
// width by height, with the frame as far as it is known.
void SetOuterBounds(QWidget& window, const WindowBounds& bounds);

}  // namespace quorbel::qt
