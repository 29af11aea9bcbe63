/*
 * Converts the report font between the LOGFONT that GDI takes and the UTF-8 name and point size of
 * the settings, and finds the face GDI really draws. Names from the settings and from GDI both
 * enter a LOGFONT through SetFaceName, which keeps them within the field and ended by a zero.
 */
#include "ui/win32/report_font.h"

#include <cstring>

#include "platform/win32/ansi_text.h"
#include "ui/win32/font_units.h"
#include "ui/win32/gdi_owners.h"

namespace quorbel {
namespace {

// Being called at all means the face exists, so FALSE ends the enumeration at the first match.
int CALLBACK NoteFace(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

bool FaceInstalled(HDC dc, const LOGFONTA& font) {
  // An empty name would enumerate every face and so pass for an installed one.
  if (font.lfFaceName[0] == '\0') return false;
  LOGFONTA wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  std::memcpy(wanted.lfFaceName, font.lfFaceName, sizeof wanted.lfFaceName);
  bool found = false;
  EnumFontFamiliesExA(dc, &wanted, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

}  // namespace

LOGFONTA InitialReportLogFont() {
  LOGFONTA font{};
  font.lfHeight = -16;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = FIXED_PITCH | FF_DONTCARE;
  return font;
}

// ansi_name must not point into font.lfFaceName, which is cleared before the copy.
void SetFaceName(LOGFONTA& font, std::string_view ansi_name, UINT code_page) {
  constexpr std::size_t kLimit = LF_FACESIZE - 1;
  std::size_t length = 0;
  while (length < ansi_name.size() && ansi_name[length] != '\0') {
    const bool lead = IsDBCSLeadByteEx(code_page, static_cast<BYTE>(ansi_name[length])) != FALSE;
    const std::size_t step = lead && length + 1 < ansi_name.size() ? 2 : 1;
    // With 30 bytes taken, a double-byte character would make 32, over the limit of 31, so the
    // name ends at 30.
    if (length + step > kLimit) break;
    length += step;
  }
  std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
  std::memcpy(font.lfFaceName, ansi_name.data(), length);
}

LOGFONTA WithSettingsFont(LOGFONTA font, const ReportFont& settings, int pixels_per_inch) {
  font.lfHeight = PointsToHeight(settings.size, pixels_per_inch);
  // Width 0 lets the font mapper choose the width that suits the new height.
  font.lfWidth = 0;
  SetFaceName(font, Utf8ToAnsi(settings.name));
  return font;
}

ReportFont SettingsFontOf(const LOGFONTA& font, int pixels_per_inch) {
  const std::string_view face(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
  return {AnsiToUtf8(face), HeightToPoints(font.lfHeight, pixels_per_inch)};
}

LOGFONTA WithDrawnFace(LOGFONTA font) {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return font;
  if (!FaceInstalled(screen, font)) {
    FontOwner created(CreateFontIndirectA(&font));
    if (created) {
      const HGDIOBJ before = SelectObject(screen, created.get());
      char face[LF_FACESIZE] = {};
      const int length = GetTextFaceA(screen, LF_FACESIZE, face);
      // GDI does not delete a font that is still selected, so the old one goes back before created
      // is released.
      SelectObject(screen, before);
      // A vertical face draws the same glyphs turned on their side.
      const std::string_view drawn(face, length > 0 ? strnlen(face, LF_FACESIZE) : 0);
      const std::string_view upright = drawn.starts_with('@') ? drawn.substr(1) : drawn;
      if (!upright.empty()) SetFaceName(font, upright);
    }
  }
  ReleaseDC(nullptr, screen);
  return font;
}

}  // namespace quorbel
