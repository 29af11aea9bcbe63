// The bar's pop-up menu: the font dialog, the version and two credit lines.
#pragma once

#include <windows.h>

#include "ui/win32/gdi_owners.h"

namespace quorbel {

enum MenuCommand : UINT {
  kMenuFont = 1,
  kMenuVersion,
  kMenuCredit1,
  kMenuCredit2,
};

MenuOwner BuildPopupMenu();

// Where the menu opens: at the pointer, or for the keyboard's menu key
// (both coordinates -1) at the top-left corner of the control it was
// pressed on.
POINT PopupMenuPosition(HWND control, LPARAM context_lparam);

// Tracks the menu and returns the chosen command, 0 when none was chosen.
UINT TrackPopup(HMENU menu, HWND owner, POINT screen_position);

}  // namespace quorbel
