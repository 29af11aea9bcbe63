// Creation of the window and its controls, and the FormView side: what the
// window logic asks of the window.
#include "ui/win32/main_window.h"

#include <algorithm>
#include <vector>

#include "platform/win32/ansi_text.h"
#include "ui/reachable_bounds.h"
#include "ui/win32/error_box.h"
#include "ui/win32/font_units.h"
#include "ui/win32/popup_menu.h"
#include "ui/win32/report_font.h"
#include "ui/win32/report_text.h"

namespace quorbel {
namespace {

// The form's own font, for the bar's controls. The face name is Japanese, so
// only the wide call can name it whatever the ANSI code page.
constexpr wchar_t kFormFontFace[] = L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";  // MS P Gothic
constexpr int kFormFontHeight = -12;
// The room above the report's first line, at 96 dots per inch.
constexpr int kReportTextInset = 2;

// The offset of rcNormalPosition, which counts from the work area's corner,
// to screen coordinates.
POINT WorkAreaOffset(const RECT& rect) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTOPRIMARY), &info)) return {0, 0};
  return {info.rcWork.left - info.rcMonitor.left, info.rcWork.top - info.rcMonitor.top};
}

// The report view's own procedure, which the view keeps in its user data:
// the system's edit control takes Ctrl+A as a character, not as "select
// all", on many versions; and a multi-line edit that the dialog keys reach
// (the message loop's IsDialogMessage) closes its parent on Escape, as if
// it were a dialog's. The main window is no dialog: Escape does nothing.
LRESULT CALLBACK ReportProcedure(HWND view, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto edit = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(view, GWLP_USERDATA));
  if ((message == WM_KEYDOWN || message == WM_CHAR) && wparam == VK_ESCAPE) return 0;
  const bool only_control =
      GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_MENU) >= 0;
  if (message == WM_KEYDOWN && wparam == 'A' && only_control) {
    SendMessageW(view, EM_SETSEL, 0, -1);
    return 0;
  }
  // The control character Ctrl+A also makes is no text: the view would beep.
  if (message == WM_CHAR && wparam == 0x01) return 0;
  return CallWindowProcW(edit, view, message, wparam, lparam);
}

BOOL CALLBACK NoteWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM areas) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    const RECT& work = info.rcWork;
    reinterpret_cast<std::vector<WindowBounds>*>(areas)->push_back(
        {work.left, work.top, work.right - work.left, work.bottom - work.top});
  }
  return TRUE;
}

// Every monitor's work area: the screen less the task bar and docked bars.
// The nearest of them is the one MonitorFromRect would name.
std::vector<WindowBounds> WorkAreas() {
  std::vector<WindowBounds> areas;
  EnumDisplayMonitors(nullptr, nullptr, NoteWorkArea, reinterpret_cast<LPARAM>(&areas));
  return areas;
}

// How much of a window's height its frame takes (borders, title bar), as
// the window system counts it for the window's style.
int NonClientHeight(HWND window) {
  constexpr int kTall = 10000;
  RECT client{0, 0, kTall, kTall};
  SendMessageW(window, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
  return kTall - (client.bottom - client.top);
}

void MoveTo(HWND control, const RECT& rect) {
  MoveWindow(control, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance)
    : instance_(instance),
      class_(instance, &MainWindow::WindowProcedure),
      pixels_per_inch_(dpi_.Of(nullptr)),
      report_log_font_(InitialReportLogFont()),
      menu_(BuildPopupMenu()) {}

MainWindow::~MainWindow() {
  if (main_ != nullptr) DestroyWindow(main_);
}

bool MainWindow::Create() {
  if (!class_) return false;
  CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClassName, L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                  instance_, this);
  return main_ != nullptr;
}

HWND MainWindow::CreateChild(const wchar_t* window_class, const wchar_t* text, DWORD style,
                             DWORD ex_style, HWND parent, int id) {
  return CreateWindowExW(ex_style, window_class, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                         parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_,
                         this);
}

// Called from the main window's WM_CREATE. The order of creation is the
// keyboard order: the REFRESH button, then the boxes, HardDisk, Unknown,
// Removable, Remote, CD-ROM. The group frame comes last so that it lies
// beneath the boxes it frames.
void MainWindow::CreateControls() {
  report_ = CreateChild(L"EDIT", L"Memo1",
                        WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_LEFT,
                        WS_EX_CLIENTEDGE, main_, kIdReport);
  if (report_ != nullptr) {
    const LONG_PTR edit =
        SetWindowLongPtrW(report_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ReportProcedure));
    SetWindowLongPtrW(report_, GWLP_USERDATA, edit);
  }
  // A group frame paints only its line and caption, so the bar must paint
  // beneath it: the bar does not clip its children.
  bar_ = CreateChild(kWindowClassName, L"", WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, main_, kIdBar);
  panel_ = CreateChild(kWindowClassName, L"", WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                       WS_EX_CONTROLPARENT, bar_, kIdPanel);
  refresh_ = CreateChild(L"BUTTON", Widen(kRefreshCaption).text, WS_TABSTOP | BS_PUSHBUTTON, 0,
                         panel_, kIdRefresh);
  for (const BoxSlot slot : kBoxTabOrder) {
    boxes_[slot] =
        CreateChild(L"BUTTON", kBoxPlacements[slot].caption,
                    WS_TABSTOP | WS_CLIPSIBLINGS | BS_AUTOCHECKBOX, 0, bar_, BoxControlId(slot));
  }
  group_ = CreateChild(L"BUTTON", L"", WS_CLIPSIBLINGS | BS_GROUPBOX, 0, bar_, kIdGroup);

  ApplyDpi(dpi_.Of(main_));
  SetBoxes(DriveBoxes{});
}

void MainWindow::ApplyDpi(int dpi) {
  // The report keeps its point size: its height follows the DPI.
  const ReportFont report = SettingsFontOf(report_log_font_, pixels_per_inch_);
  pixels_per_inch_ = dpi;
  FontOwner form_font(CreateFontW(ScaledToDpi(kFormFontHeight, dpi), 0, 0, 0, FW_NORMAL, FALSE,
                                  FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                  kFormFontFace));
  const auto font = reinterpret_cast<WPARAM>(form_font.get());
  for (HWND control : {refresh_, group_}) SendMessageW(control, WM_SETFONT, font, TRUE);
  for (HWND box : boxes_) SendMessageW(box, WM_SETFONT, font, TRUE);
  // Only now that no control holds the old font any more.
  form_font_ = std::move(form_font);
  LOGFONTA report_font = report_log_font_;
  report_font.lfHeight = PointsToHeight(report.size, dpi);
  report_font.lfWidth = 0;
  SetReportLogFont(report_font);

  MoveTo(refresh_, ScaledRect(kRefreshRect, dpi));
  for (const BoxSlot slot : kBoxSlots)
    MoveTo(boxes_[slot], ScaledRect(kWin32Boxes[slot].rect, dpi));
  LayOut();
}

int MainWindow::MinimumWidth() const {
  return LeastWidth(pixels_per_inch_);
}

// The report shows whole lines only: the header and one drive line of its
// font inside its edge, below the text's inset at the top, which the edit
// control makes a pixel or none depending on its height at the time: a
// fixed allowance stands in.
int MainWindow::LeastHeight() const {
  if (main_ == nullptr || report_ == nullptr) return 0;
  int line = 0;
  if (HDC dc = GetDC(report_)) {
    const HGDIOBJ old = SelectObject(dc, report_font_.get());
    TEXTMETRICW metrics{};
    if (GetTextMetricsW(dc, &metrics)) line = metrics.tmHeight;
    SelectObject(dc, old);
    ReleaseDC(report_, dc);
  }
  const int report_margins =
      NonClientHeight(report_) + ScaledToDpi(kReportTextInset, pixels_per_inch_);
  const int least =
      LeastClientHeight(line, report_margins, pixels_per_inch_) + NonClientHeight(main_);
  // A huge report font never pushes the bar below the work area.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(main_, MONITOR_DEFAULTTONEAREST), &monitor)) return least;
  return std::min(least, static_cast<int>(monitor.rcWork.bottom - monitor.rcWork.top));
}

// Until the first show the height is the one the settings asked for, no
// lower than the least for the report font now: the settings give the
// bounds before the font.
void MainWindow::KeepLeastHeight() {
  if (main_ == nullptr || IsIconic(main_) || IsZoomed(main_)) return;
  RECT rect{};
  GetWindowRect(main_, &rect);
  const int height = rect.bottom - rect.top;
  const int base = !shown_ && asked_height_ ? *asked_height_ : height;
  const int wanted = std::max(base, LeastHeight());
  if (wanted == height) return;
  // A taller window may now reach below the work area: it moves up as far
  // as it needs, as stored bounds do.
  const WindowBounds bounds = ReachableBounds({rect.left, rect.top, rect.right - rect.left, wanted},
                                              dpi_.TitleBarHeight(pixels_per_inch_), WorkAreas());
  SetWindowPos(main_, nullptr, bounds.left, bounds.top, bounds.width, bounds.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::LayOut() {
  if (main_ == nullptr || report_ == nullptr || IsIconic(main_)) return;
  RECT client{};
  GetClientRect(main_, &client);
  const FormLayout layout = LayOutForm(client.right, client.bottom, pixels_per_inch_);
  MoveTo(report_, layout.report);
  MoveTo(bar_, layout.bar);
  MoveTo(panel_, layout.panel);
  MoveTo(group_, layout.group);
}

void MainWindow::Forget() {
  main_ = report_ = bar_ = panel_ = group_ = refresh_ = focus_ = nullptr;
  boxes_.fill(nullptr);
}

void MainWindow::ShowFirst() {
  if (main_ == nullptr) return;
  shown_ = true;
  ShowWindow(main_, start_minimized_ ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
  UpdateWindow(main_);
}

void MainWindow::SetReportLogFont(const LOGFONTA& font) {
  FontOwner created(CreateFontIndirectA(&font));
  if (!created) return;
  report_log_font_ = font;
  // The control lets go of the old font when it is given the new one; only
  // then is the old one deleted.
  if (report_ != nullptr) {
    SendMessageW(report_, WM_SETFONT, reinterpret_cast<WPARAM>(created.get()), TRUE);
  }
  report_font_ = std::move(created);
  KeepLeastHeight();
}

void MainWindow::SetCaption(const std::string& caption) {
  SetWindowTextW(main_, Utf8ToWide(caption).c_str());
}

// The settings keep bounds at 96 dots per inch, which is also what a program
// unaware of the DPI stored under the system's scaling: a file from before
// opens at the same place and size on the same screen.
void MainWindow::SetBounds(const WindowBounds& stored) {
  if (main_ == nullptr) return;
  const int dpi = pixels_per_inch_;
  const int least_height = LeastHeight();
  // Never more than the work area holds, even before the first show.
  asked_height_ =
      ReachableBounds(ScaledToDpi(stored, dpi), dpi_.TitleBarHeight(dpi), WorkAreas()).height;
  const WindowBounds wanted = AtLeastSize(ScaledToDpi(stored, dpi), dpi, least_height);
  // A work area smaller than that still gets the least size.
  const WindowBounds bounds = AtLeastSize(
      ReachableBounds(wanted, dpi_.TitleBarHeight(dpi), WorkAreas()), dpi, least_height);
  if (IsIconic(main_) || IsZoomed(main_)) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(main_, &placement);
    RECT rect{bounds.left, bounds.top, bounds.left + bounds.width, bounds.top + bounds.height};
    const POINT offset = WorkAreaOffset(rect);
    OffsetRect(&rect, -offset.x, -offset.y);
    placement.rcNormalPosition = rect;
    SetWindowPlacement(main_, &placement);
    return;
  }
  SetWindowPos(main_, nullptr, bounds.left, bounds.top, bounds.width, bounds.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

WindowBounds MainWindow::GetBounds() {
  RECT rect{};
  if (IsIconic(main_)) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(main_, &placement);
    rect = placement.rcNormalPosition;
    const POINT offset = WorkAreaOffset(rect);
    OffsetRect(&rect, offset.x, offset.y);
  } else {
    GetWindowRect(main_, &rect);
  }
  return DesignFromDpi({rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top},
                       pixels_per_inch_);
}

void MainWindow::SetBoxes(const DriveBoxes& boxes) {
  for (const BoxSlot slot : kBoxSlots) {
    SendMessageW(boxes_[slot], BM_SETCHECK, boxes[slot] ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

DriveBoxes MainWindow::GetBoxes() {
  DriveBoxes boxes;
  for (const BoxSlot slot : kBoxSlots) {
    boxes[slot] = SendMessageW(boxes_[slot], BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  return boxes;
}

void MainWindow::SetReportFont(const ReportFont& font) {
  SetReportLogFont(WithSettingsFont(report_log_font_, font, pixels_per_inch_));
}

ReportFont MainWindow::GetReportFont() {
  return SettingsFontOf(report_log_font_, pixels_per_inch_);
}

void MainWindow::SetReportLines(const std::vector<std::string>& lines) {
  ReplaceReportText(report_, lines);
}

void MainWindow::BeginBusy() {
  busy_ = true;
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

void MainWindow::EndBusy() {
  busy_ = false;
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void MainWindow::Minimize() {
  if (shown_) {
    ShowWindow(main_, SW_MINIMIZE);
  } else {
    start_minimized_ = true;
  }
}

void MainWindow::StartCloseTimer() {
  SetTimer(main_, kCloseTimerId, kCloseTimerMs, nullptr);
}

void MainWindow::StopCloseTimer() {
  KillTimer(main_, kCloseTimerId);
}

void MainWindow::FollowDriveChanges() {
  following_drives_ = true;
  drive_letters_ = GetLogicalDrives();
  SetTimer(main_, kDriveLettersTimerId, kDriveLettersCheckMs, nullptr);
}

void MainWindow::StartRescanTimer() {
  SetTimer(main_, kRescanTimerId, kRescanDelayMs, nullptr);
}

void MainWindow::StopRescanTimer() {
  KillTimer(main_, kRescanTimerId);
}

// Posted, not sent: the close runs from the message loop, never inside the
// handler that asked for it.
void MainWindow::Close() {
  PostMessageW(main_, WM_CLOSE, 0, 0);
}

UINT MainWindow::ErrorBoxBound() const {
  return form_ != nullptr && form_->unattended() ? kUnattendedErrorBoxMs : 0;
}

void MainWindow::ShowError(const std::string& text) {
  ShowErrorBox(main_, text, ErrorBoxBound());
}

}  // namespace quorbel
