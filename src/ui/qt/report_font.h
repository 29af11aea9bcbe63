// How the remembered report font becomes a Qt font and back.
#pragma once

#include <QFont>

#include "settings/settings.h"

namespace quorbel::qt {

// The report font for a face name and point size from the settings. Faces
// that do not exist here ("Terminal" above all) still come out fixed-pitch:
// the font asks for a monospaced face and font matching falls back to one.
QFont ReportQFont(const ReportFont& font);

// What the settings keep of a font the user picked: face name and points.
ReportFont ReportFontOf(const QFont& font);

// Keeps the user's pick as it is but makes sure a missing face still falls
// back to a monospaced one.
QFont AsFixedPitch(QFont font);

}  // namespace quorbel::qt
