// The report font as the window holds it (a complete LOGFONT, so style and
// character set chosen in the font dialog last until the program ends) and
// as the settings store it (face name and point size only).
#pragma once

#include <windows.h>

#include <string_view>

#include "settings/settings.h"

namespace quorbel {

// The report view's font before the settings are applied: fixed pitch, the
// character set left to the font mapper.
LOGFONTA InitialReportLogFont();

// Copies an ANSI face name into the LOGFONT's 32-byte field. A longer name is
// cut to 31 bytes, never in the middle of a double-byte character of
// code_page.
void SetFaceName(LOGFONTA& font, std::string_view ansi_name, UINT code_page = CP_ACP);

// Size first, then face name, as the settings are applied.
LOGFONTA WithSettingsFont(LOGFONTA font, const ReportFont& settings, int pixels_per_inch);
ReportFont SettingsFontOf(const LOGFONTA& font, int pixels_per_inch);

// The font with the face it is drawn in on this system: unchanged when its
// face is installed, otherwise the face the font mapper puts in its place
// (never a vertical "@" face). Height and style stay as they are.
LOGFONTA WithDrawnFace(LOGFONTA font);

}  // namespace quorbel
