// The Win32 face of the main window: the window, its controls and fonts, and
// the routing of the window system's messages to the window logic (TForm1).
#pragma once

#include <windows.h>

#include <array>
#include <optional>

#include "ui/form_view.h"
#include "ui/main_form.h"
#include "ui/win32/form_layout.h"
#include "ui/win32/gdi_owners.h"
#include "ui/win32/window_class.h"
#include "ui/win32/window_dpi.h"

namespace quorbel {

// Control identifiers, which the test driver also finds the controls by.
enum ControlId : int {
  kIdReport = 100,
  kIdBar,
  kIdPanel,
  kIdGroup,
  kIdRefresh,
  kIdFirstBox,  // then one per BoxSlot, in BoxSlot order
};

constexpr int BoxControlId(BoxSlot slot) {
  return kIdFirstBox + static_cast<int>(slot);
}

inline constexpr UINT_PTR kCloseTimerId = 1;
inline constexpr UINT_PTR kRescanTimerId = 2;
// A drive letter mapped to a network share, or dropped, sends no device
// message: the window looks at the letters this often instead.
inline constexpr UINT_PTR kDriveLettersTimerId = 3;
inline constexpr UINT kDriveLettersCheckMs = 1000;

class MainWindow : public FormView {
 public:
  explicit MainWindow(HINSTANCE instance);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window and its controls, hidden. False when the window
  // system refused.
  bool Create();
  // The logic the window's events go to; set before the first message that
  // needs it is dispatched, that is right after construction of both.
  void Attach(TForm1& form) { form_ = &form; }
  // The first show: minimized without activation for an unattended run,
  // normal otherwise.
  void ShowFirst();

  HWND hwnd() const { return main_; }
  // The font dialog's OK and Apply land here.
  void SetReportLogFont(const LOGFONTA& font);

  // FormView
  void SetCaption(const std::string& caption) override;
  void SetBounds(const WindowBounds& bounds) override;
  WindowBounds GetBounds() override;
  void SetBoxes(const DriveBoxes& boxes) override;
  DriveBoxes GetBoxes() override;
  void SetReportFont(const ReportFont& font) override;
  ReportFont GetReportFont() override;
  void SetReportLines(const std::vector<std::string>& lines) override;
  void BeginBusy() override;
  void EndBusy() override;
  void Minimize() override;
  void StartCloseTimer() override;
  void StopCloseTimer() override;
  void FollowDriveChanges() override;
  void StartRescanTimer() override;
  void StopRescanTimer() override;
  void Close() override;
  void ShowError(const std::string& text) override;

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  HWND CreateChild(const wchar_t* window_class, const wchar_t* text, DWORD style, DWORD ex_style,
                   HWND parent, int id);
  void CreateControls();
  void LayOut();
  bool OnCommand(HWND control, int notification);
  void OnContextMenu(HWND control, LPARAM position);
  bool OnSetCursor(LPARAM hit);
  void OnDeviceChange(WPARAM event, LPARAM data);
  void CheckDriveLetters();
  void LimitSize(WINDOWPOS& position) const;
  int MinimumWidth() const;
  // The outer height that shows the bar and the report's header and one
  // drive line in its font now, at the window's DPI.
  int LeastHeight() const;
  // A window lower than that, after the report font grew, grows to it.
  void KeepLeastHeight();
  // Enter on a focused push button presses it.
  void PressFocusedButton();
  // Fonts and controls at the window's DPI, and the report font at the same
  // point size.
  void ApplyDpi(int dpi);
  void OnDpiChanged(int dpi, const RECT& suggested);
  void FontSize1Click();
  void RememberFocus();
  void RestoreFocus();
  // The window is gone: drop every handle of it.
  void Forget();
  // How long an error box waits for its OK: for ever in a window someone
  // uses, the bound of an unattended run otherwise.
  UINT ErrorBoxBound() const;

  HINSTANCE instance_;
  WindowClass class_;
  TForm1* form_ = nullptr;
  WindowDpi dpi_;
  int pixels_per_inch_;

  HWND main_ = nullptr;
  HWND report_ = nullptr;
  HWND bar_ = nullptr;
  HWND panel_ = nullptr;
  HWND group_ = nullptr;
  HWND refresh_ = nullptr;
  std::array<HWND, kBoxCount> boxes_{};
  HWND focus_ = nullptr;  // the control to give the focus back to

  FontOwner form_font_;
  FontOwner report_font_;
  LOGFONTA report_log_font_;
  MenuOwner menu_;

  bool following_drives_ = false;
  DWORD drive_letters_ = 0;  // GetLogicalDrives() when last looked at
  bool busy_ = false;
  bool shown_ = false;
  std::optional<int> asked_height_;  // by the settings, at the window's DPI
  bool start_minimized_ = false;
};

}  // namespace quorbel
