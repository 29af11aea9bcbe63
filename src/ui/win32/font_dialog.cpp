/*
 * Runs the system's modal font chooser on a copy of the caller's font and copies the choice back
 * only on OK. The hook receives the context through lCustData and keeps it as a window property,
 * where later Apply clicks find it. That context lives on RunFontDialog's stack, which suffices
 * because ChooseFontA returns only once the dialog has ended.
 */
#include "ui/win32/font_dialog.h"

#include <commdlg.h>
#include <dlgs.h>

#include "ui/form_design.h"
#include "ui/win32/error_box.h"

namespace quorbel {
namespace {

constexpr wchar_t kDialogProperty[] = L"QuorbelFontDialog";

struct DialogContext {
  const ApplyFont* apply;
};

void PlaceDialog(HWND dialog) {
  RECT rect{};
  GetWindowRect(dialog, &rect);
  const SIZE size{rect.right - rect.left, rect.bottom - rect.top};
  const SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const POINT at = FontDialogPosition(size, screen);
  SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

UINT_PTR CALLBACK FontDialogHook(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* choose = reinterpret_cast<const CHOOSEFONTA*>(lparam);
      // Only WM_INITDIALOG carries the CHOOSEFONTA in lparam, so the pointer is stored now for
      // later messages.
      SetPropW(dialog, kDialogProperty, reinterpret_cast<HANDLE>(choose->lCustData));
      PlaceDialog(dialog);
      return TRUE;
    }
    case WM_COMMAND: {
      // psh3 is the Apply button; FALSE leaves other commands, OK and Cancel included, to the
      // dialog's own handling.
      if (LOWORD(wparam) != psh3 || HIWORD(wparam) != BN_CLICKED) return FALSE;
      const auto* context = static_cast<const DialogContext*>(GetPropW(dialog, kDialogProperty));
      if (context == nullptr) return FALSE;
      // The guard keeps an exception from apply from unwinding through the system's dialog code.
      RunGuarded(dialog, [&] {
        LOGFONTA chosen{};
        SendMessageA(dialog, WM_CHOOSEFONT_GETLOGFONT, 0, reinterpret_cast<LPARAM>(&chosen));
        (*context->apply)(chosen);
      });
      return TRUE;
    }
    case WM_DESTROY:
      RemovePropW(dialog, kDialogProperty);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

POINT FontDialogPosition(SIZE dialog, SIZE screen) {
  const DesignPoint at = FontDialogPlace({0, 0, screen.cx, screen.cy}, dialog.cx, dialog.cy);
  return {at.x, at.y};
}

bool RunFontDialog(HWND owner, LOGFONTA& font, const ApplyFont& apply) {
  DialogContext context{&apply};
  LOGFONTA chosen = font;
  CHOOSEFONTA choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = owner;
  choose.lpLogFont = &chosen;
  // Vertical "@" faces draw every line turned on its side: no report font.
  choose.Flags = CF_SCREENFONTS | CF_FIXEDPITCHONLY | CF_NOVERTFONTS | CF_INITTOLOGFONTSTRUCT |
                 CF_APPLY | CF_ENABLEHOOK;
  choose.lCustData = reinterpret_cast<LPARAM>(&context);
  choose.lpfnHook = FontDialogHook;
  // False covers both Cancel and a failure to open; font then stays unchanged here, even after an
  // Apply.
  if (!ChooseFontA(&choose)) return false;
  font = chosen;
  return true;
}

}  // namespace quorbel
