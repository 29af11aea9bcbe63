/*
 * Builds the pop-up menu, works out where it opens and runs it. The ids given to the items here
 * are what TrackPopup hands back, because TPM_RETURNCMD makes the call return the choice instead
 * of posting WM_COMMAND to the owner.
 */
#include "ui/win32/popup_menu.h"

#include <windowsx.h>

#include <string>

#include "platform/win32/ansi_text.h"
#include "ui/main_form.h"

namespace quorbel {

MenuOwner BuildPopupMenu() {
  MenuOwner menu(CreatePopupMenu());
  if (!menu) return menu;
  const std::wstring version = Utf8ToWide(kVersionCaption);
  const std::wstring credit1 = Utf8ToWide(kCreditLine1);
  const std::wstring credit2 = Utf8ToWide(kCreditLine2);
  AppendMenuW(menu.get(), MF_STRING, kMenuFont, L"Font");
  AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu.get(), MF_STRING, kMenuVersion, version.c_str());
  AppendMenuW(menu.get(), MF_STRING, kMenuCredit1, credit1.c_str());
  AppendMenuW(menu.get(), MF_STRING, kMenuCredit2, credit2.c_str());
  return menu;
}

POINT PopupMenuPosition(HWND control, LPARAM context_lparam) {
  // The signed macros matter: on a screen left of the primary one x is negative, and LOWORD would
  // turn -5 into 65531.
  POINT point{GET_X_LPARAM(context_lparam), GET_Y_LPARAM(context_lparam)};
  if (point.x == -1 && point.y == -1) {
    RECT rect{};
    GetWindowRect(control, &rect);
    point = {rect.left, rect.top};
  }
  return point;
}

UINT TrackPopup(HMENU menu, HWND owner, POINT screen_position) {
  const BOOL command =
      TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                     screen_position.x, screen_position.y, 0, owner, nullptr);
  return static_cast<UINT>(command);
}

}  // namespace quorbel
