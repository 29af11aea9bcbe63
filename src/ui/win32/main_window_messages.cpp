// The window procedure: every message to the main window and its two panels
// comes through here, and every one is handled inside the error guard.
#include <windows.h>
// After windows.h, which it needs.
#include <dbt.h>
#include <windowsx.h>

#include <algorithm>

#include "ui/win32/error_box.h"
#include "ui/win32/font_dialog.h"
#include "ui/win32/main_window.h"
#include "ui/win32/popup_menu.h"
#include "ui/win32/report_font.h"

namespace quorbel {

LRESULT CALLBACK MainWindow::WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    auto* self = static_cast<MainWindow*>(create->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    if (self->main_ == nullptr) self->main_ = window;
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);

  LRESULT result = 0;
  bool handled = false;
  RunGuarded(
      self->main_,
      [&] {
        result = self->Handle(window, message, wparam, lparam);
        handled = true;
      },
      self->ErrorBoxBound());
  // A failure abandons the message's work; the window system still gets the
  // default answer.
  if (!handled) result = DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (window == self->main_) self->Forget();
  }
  return result;
}

LRESULT MainWindow::Handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const bool main = window == main_;
  switch (message) {
    case WM_CREATE:
      if (main) {
        CreateControls();
        LayOut();
      }
      return 0;
    case WM_SIZE:
      if (main) LayOut();
      return 0;
    case WM_DPICHANGED:
      // Moved to a screen of another scale, or the scale changed.
      if (main) {
        OnDpiChanged(LOWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
        return 0;
      }
      break;
    case WM_ACTIVATE:
      // Leaving: remember which control had the focus, to give it back.
      if (main && LOWORD(wparam) == WA_INACTIVE) RememberFocus();
      break;
    case WM_SETFOCUS:
      // The window itself takes no keys: the focus goes on to a control,
      // the first in the keyboard order when none had it before.
      if (main) {
        RestoreFocus();
        return 0;
      }
      break;
    case WM_GETMINMAXINFO:
      if (main) {
        auto& limits = *reinterpret_cast<MINMAXINFO*>(lparam);
        limits.ptMinTrackSize.x = MinimumWidth();
        limits.ptMinTrackSize.y = LeastHeight();
      }
      return 0;
    case WM_WINDOWPOSCHANGING:
      if (main) LimitSize(*reinterpret_cast<WINDOWPOS*>(lparam));
      break;
    case WM_COMMAND:
      if (OnCommand(reinterpret_cast<HWND>(lparam), HIWORD(wparam))) return 0;
      // The dialog keys of the message loop: Enter, with no default button
      // in a window that is no dialog, comes as IDOK; Escape as IDCANCEL,
      // which closes nothing here.
      if (main && lparam == 0 && wparam == IDOK) {
        PressFocusedButton();
        return 0;
      }
      break;
    case WM_CONTEXTMENU:
      // The bar and everything on it share the menu; the report view keeps
      // its own, and the main window's frame its system menu.
      if (main) break;
      OnContextMenu(reinterpret_cast<HWND>(wparam), lparam);
      return 0;
    case WM_SETCURSOR:
      if (OnSetCursor(lparam)) return TRUE;
      break;
    case WM_CTLCOLORSTATIC:
      // A read-only edit would be drawn grey; the report stays a white page.
      if (reinterpret_cast<HWND>(lparam) == report_) {
        const auto dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    case WM_TIMER:
      if (main && wparam == kCloseTimerId) {
        // One firing per start: the window logic restarts it if it must.
        StopCloseTimer();
        if (form_ != nullptr) form_->Timer1Timer();
        return 0;
      }
      if (main && wparam == kRescanTimerId) {
        StopRescanTimer();
        if (form_ != nullptr) form_->RescanTimer();
        return 0;
      }
      if (main && wparam == kDriveLettersTimerId) {
        CheckDriveLetters();
        return 0;
      }
      break;
    case WM_DEVICECHANGE:
      if (main) OnDeviceChange(wparam, lparam);
      return TRUE;
    case WM_CLOSE:
      if (!main) break;
      if (form_ == nullptr || form_->FormClose()) DestroyWindow(main_);
      return 0;
    case WM_DESTROY:
      if (main) {
        StopCloseTimer();
        StopRescanTimer();
        KillTimer(main_, kDriveLettersTimerId);
        PostQuitMessage(0);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

bool MainWindow::OnCommand(HWND control, int notification) {
  if (form_ == nullptr || control == nullptr || notification != BN_CLICKED) return false;
  if (control == refresh_) {
    form_->Button1Click();
    return true;
  }
  for (HWND box : boxes_) {
    if (control == box) {
      form_->CBVHDClick();
      return true;
    }
  }
  return false;
}

// A volume arrived or went: a stick or card put in or taken out, a medium in
// an optical drive, a letter given or taken by the mount manager.
void MainWindow::OnDeviceChange(WPARAM event, LPARAM data) {
  if (!following_drives_ || form_ == nullptr) return;
  if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return;
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
  if (header == nullptr || header->dbch_devicetype != DBT_DEVTYP_VOLUME) return;
  drive_letters_ = GetLogicalDrives();
  form_->DrivesChanged();
}

// Mapped network drives send no device message; one call tells whether any
// letter came or went.
void MainWindow::CheckDriveLetters() {
  if (!following_drives_ || form_ == nullptr) return;
  const DWORD letters = GetLogicalDrives();
  if (letters == drive_letters_) return;
  drive_letters_ = letters;
  form_->DrivesChanged();
}

void MainWindow::OnContextMenu(HWND control, LPARAM position) {
  const POINT at = PopupMenuPosition(control != nullptr ? control : bar_, position);
  if (TrackPopup(menu_.get(), main_, at) == kMenuFont) FontSize1Click();
}

// Every control shows the arrow, the report view too; a scan shows the
// hourglass wherever the pointer is over the window.
bool MainWindow::OnSetCursor(LPARAM hit) {
  if (busy_) {
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    return true;
  }
  if (LOWORD(hit) != HTCLIENT) return false;
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  return true;
}

// Every change of size, by the user, by the settings or by another program,
// leaves the window at least the least width and height; minimized and
// maximized windows have the size the system gives them.
void MainWindow::LimitSize(WINDOWPOS& position) const {
  if ((position.flags & SWP_NOSIZE) != 0 || IsIconic(main_) || IsZoomed(main_)) return;
  position.cx = std::max(position.cx, MinimumWidth());
  position.cy = std::max(position.cy, LeastHeight());
}

// As a focused button in a dialog does; a focused check box or the report
// take no Enter.
void MainWindow::PressFocusedButton() {
  HWND focus = GetFocus();
  if (focus == nullptr || !IsChild(main_, focus)) return;
  if ((SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) !=
      0) {
    SendMessageW(focus, BM_CLICK, 0, 0);
  }
}

// The suggested rectangle keeps the window where the user sees it, at the
// size the new scale gives it.
void MainWindow::OnDpiChanged(int dpi, const RECT& suggested) {
  if (dpi <= 0) return;
  ApplyDpi(dpi);
  SetWindowPos(main_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::RememberFocus() {
  HWND focus = GetFocus();
  if (focus != nullptr && IsChild(main_, focus)) focus_ = focus;
}

void MainWindow::RestoreFocus() {
  HWND target = focus_ != nullptr && IsWindow(focus_) && IsChild(main_, focus_) ? focus_ : refresh_;
  if (target != nullptr) SetFocus(target);
}

void MainWindow::FontSize1Click() {
  // A face missing here is drawn as another one; the dialog starts from
  // that one, or it would pick a face and size of its own.
  LOGFONTA font = WithDrawnFace(report_log_font_);
  const ApplyFont apply = [this](const LOGFONTA& chosen) { SetReportLogFont(chosen); };
  if (RunFontDialog(main_, font, apply)) SetReportLogFont(font);
}

}  // namespace quorbel
