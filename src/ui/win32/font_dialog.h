// The system's font chooser for the report font: screen fonts of fixed pitch
// only, no vertical faces, no effects, an Apply button that takes effect at once.
#pragma once

#include <windows.h>

#include <functional>

namespace quorbel {

using ApplyFont = std::function<void(const LOGFONTA&)>;

// Runs the dialog from font; true and font replaced when it ends with OK.
// apply runs for every press of Apply, inside the dialog; a failure there is
// shown in the error box and the dialog stays open.
bool RunFontDialog(HWND owner, LOGFONTA& font, const ApplyFont& apply);

// The form's rule (FontDialogPlace): centred horizontally, the top at one
// third of the height the dialog leaves free on the screen.
POINT FontDialogPosition(SIZE dialog, SIZE screen);

}  // namespace quorbel
