// How the remembered report font and the form's own font become Qt fonts.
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

// The form's font: a sans-serif able to show Japanese at 12 pixels, or the
// toolkit's default face at that size when none is installed.
QFont FormQFont();

}  // namespace quorbel::qt
