// The window's outer rectangle, frame included, as the settings keep it.
// A window manager frames the window only once it is mapped, so the frame
// is unknown (zero) before the first show.
#pragma once

#include <QMargins>

#include "settings/settings.h"

class QWidget;

namespace quorbel::qt {

// Frame around the client area as the window system reports it now.
QMargins FrameMargins(const QWidget& window);

// The outer rectangle to remember: the maximized one for a maximized window,
// the normal one for a minimized window.
WindowBounds OuterBounds(const QWidget& window);

// Moves the frame to left,top and sizes the window so that the frame is
// width by height, with the frame as far as it is known.
void SetOuterBounds(QWidget& window, const WindowBounds& bounds);

}  // namespace quorbel::qt
