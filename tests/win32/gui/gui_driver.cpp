// Drives the real program in its own process the way a user would, and
// checks what the window system shows of it:
//   gui_driver interactive QUORBEL.EXE WORK_DIR
//   gui_driver log-error QUORBEL.EXE WORK_DIR
//   gui_driver folders QUORBEL.EXE WORK_DIR
//   gui_driver scaled QUORBEL.EXE WORK_DIR     (in a prefix at 144 dots per inch)
//   gui_driver drive-letters QUORBEL.EXE WORK_DIR
//   gui_driver keys QUORBEL.EXE WORK_DIR
//   gui_driver heights QUORBEL.EXE WORK_DIR    (at any dots per inch)
//   gui_driver notice QUORBEL.EXE WORK_DIR
// Each run is one googletest test, named after its scenario; it exits 0
// when every check held.
#include <gtest/gtest.h>
#include <windows.h>
// The dialog headers need the definitions above.
#include <commdlg.h>
#include <dlgs.h>
#include <winioctl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "program_under_test.h"
#include "remote_window.h"
#include "ui/win32/form_layout.h"
#include "ui/win32/main_window.h"
#include "ui/win32/window_dpi.h"
#include "win32/time_scale.h"

namespace quorbel::gui {
namespace {

using testing::WaitBound;

// A check as googletest reports it, with what was seen; answers whether it
// held, so that a scenario stops where nothing further can be looked at.
bool Expect(bool condition, const std::string& what) {
  EXPECT_TRUE(condition) << what;
  return condition;
}

constexpr wchar_t kHeader[] = L"Drive   Total       Used             Free";

std::vector<std::wstring> Lines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(L"\r\n", start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::wstring::npos) return lines;
    start = end + 2;
  }
}

bool Contains(const std::wstring& text, const std::wstring& part) {
  return text.find(part) != std::wstring::npos;
}

struct ControlCase {
  int id;
  int parent_id;  // 0: the main window
  const wchar_t* window_class;
  const wchar_t* caption;  // nullptr: not compared
  RECT place;              // in the parent's client area
};

// Where the form puts its controls at one scale, each in its parent's
// client area: every edge of the 96-DPI design times dpi / 96.
struct FormPlaces {
  int bar;    // the bar's height
  int panel;  // the width of REFRESH's panel
  int group;  // the width of the boxes' group
  RECT refresh;
  std::array<RECT, kBoxCount> boxes;  // by slot
};

// Unknown is 69 wide at 96 dots per inch: its caption would be cut in a
// face wider than MS P Gothic's bitmaps.
constexpr FormPlaces kPlacesAt96{41,
                                 70,
                                 369,
                                 {2, 10, 67, 35},
                                 {{{8, 16, 81, 33},
                                   {80, 16, 161, 33},
                                   {160, 16, 233, 33},
                                   {232, 16, 297, 33},
                                   {296, 16, 365, 33}}}};
constexpr FormPlaces kPlacesAt144{62,
                                  105,
                                  554,
                                  {3, 15, 101, 53},
                                  {{{12, 24, 122, 50},
                                    {120, 24, 242, 50},
                                    {240, 24, 350, 50},
                                    {348, 24, 446, 50},
                                    {444, 24, 548, 50}}}};

// Every control where the form puts it, at the window's scale.
void CheckControls(HWND main, const FormPlaces& at) {
  RECT client{};
  GetClientRect(main, &client);
  const int w = client.right, h = client.bottom;
  std::vector<ControlCase> cases{
      {kIdReport, 0, L"Edit", nullptr, {0, 0, w, h - at.bar}},
      {kIdBar, 0, L"Quorbel", L"", {0, h - at.bar, w, h}},
      {kIdPanel, kIdBar, L"Quorbel", L"", {w - at.panel, 0, w, at.bar}},
      {kIdGroup, kIdBar, L"Button", L"", {0, 0, at.group, at.bar}},
      {kIdRefresh, kIdPanel, L"Button", L"REFRESH", at.refresh},
  };
  constexpr std::array<const wchar_t*, kBoxCount> kCaptions{L"HardDisk", L"Removable", L"CD-ROM",
                                                            L"Remote", L"Unknown"};
  for (const BoxSlot slot : kBoxSlots) {
    cases.push_back({BoxControlId(slot), kIdBar, L"Button", kCaptions[slot], at.boxes[slot]});
  }
  for (const ControlCase& c : cases) {
    const std::string name = "control " + std::to_string(c.id);
    HWND control = FindDescendant(main, c.id);
    if (!Expect(control != nullptr, name + " exists")) continue;
    HWND parent = c.parent_id == 0 ? main : FindDescendant(main, c.parent_id);
    Expect(GetParent(control) == parent, name + " has its parent");
    Expect(_wcsicmp(ClassOf(control).c_str(), c.window_class) == 0,
           name + " class " + Narrow(ClassOf(control)));
    if (c.caption != nullptr) {
      Expect(TextOf(control) == c.caption, name + " caption " + Narrow(TextOf(control)));
    }
    Expect(SameRect(PlaceInParent(control), c.place),
           name + " at " + Describe(PlaceInParent(control)) + ", not " + Describe(c.place));
    Expect(IsWindowVisible(control) != FALSE, name + " is visible");
  }
}

// Which columns of a rectangle of dc hold ink (dark pixels).
std::vector<bool> InkColumns(HDC dc, const RECT& rect) {
  std::vector<bool> ink(static_cast<std::size_t>(rect.right - rect.left), false);
  for (int x = rect.left; x < rect.right; ++x) {
    for (int y = rect.top; y < rect.bottom; ++y) {
      const COLORREF colour = GetPixel(dc, x, y);
      if (colour != CLR_INVALID &&
          GetRValue(colour) + GetGValue(colour) + GetBValue(colour) < 300) {
        ink[static_cast<std::size_t>(x - rect.left)] = true;
        break;
      }
    }
  }
  return ink;
}

// From the first to the last inked column, inclusive; 0 without ink.
int InkSpan(const std::vector<bool>& ink, std::size_t from = 0) {
  int first = -1, last = -1;
  for (std::size_t x = from; x < ink.size(); ++x) {
    if (!ink[x]) continue;
    if (first < 0) first = static_cast<int>(x);
    last = static_cast<int>(x);
  }
  return first < 0 ? 0 : last - first + 1;
}

// The caption as the form's font draws it with nothing in its way: the
// width of its ink.
int UnclippedInkWidth(const std::wstring& caption, int dpi) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP page = CreateCompatibleBitmap(screen, 600, 120);
  ReleaseDC(nullptr, screen);
  const HGDIOBJ old_page = SelectObject(memory, page);
  HFONT font =
      CreateFontW(ScaledToDpi(-12, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                  DEFAULT_PITCH | FF_DONTCARE, L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");
  const HGDIOBJ old_font = SelectObject(memory, font);
  const RECT all{0, 0, 600, 120};
  FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(memory, RGB(0, 0, 0));
  SetBkMode(memory, TRANSPARENT);
  TextOutW(memory, 20, 20, caption.c_str(), static_cast<int>(caption.size()));
  const int width = InkSpan(InkColumns(memory, all));
  SelectObject(memory, old_font);
  SelectObject(memory, old_page);
  DeleteObject(font);
  DeleteObject(page);
  DeleteDC(memory);
  return width;
}

// Is each box's caption drawn whole beside its tick, as the user sees it on
// the screen? A caption cut at the box's edge ("Unknow"), or one the tick
// has grown over, shows less ink than the caption drawn on its own.
void CheckCaptionsFit(HWND main, int dpi = kDesignDpi) {
  HDC screen = GetDC(nullptr);
  for (int slot = 0; slot < kBoxCount; ++slot) {
    HWND box = FindDescendant(main, BoxControlId(static_cast<BoxSlot>(slot)));
    const std::wstring caption = TextOf(box);
    RECT rect{};
    GetWindowRect(box, &rect);
    const std::vector<bool> ink = InkColumns(screen, rect);
    // The caption begins past the tick, a 13-pixel square at 96 dots per
    // inch, checked or not.
    const auto x = static_cast<std::size_t>(ScaledToDpi(14, dpi));
    const int shown = InkSpan(ink, x);
    const int whole = UnclippedInkWidth(caption, dpi);
    Expect(whole > 0 && shown == whole, Narrow(caption) +
                                            " is drawn whole: " + std::to_string(shown) + " of " +
                                            std::to_string(whole) + " columns");
  }
  ReleaseDC(nullptr, screen);
}

void CheckReport(HWND report, bool unknown_listed) {
  const std::vector<std::wstring> lines = Lines(TextOf(report));
  Expect(!lines.empty() && lines[0] == kHeader, "the report starts with its header");
  bool fixed_disk = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::wstring& line = lines[i];
    if (line.size() > 5 && Contains(line, L"k(")) fixed_disk = true;
    Expect(line.size() >= 5 && line[0] == L' ' && line[2] == L':', "report line " + Narrow(line));
  }
  Expect(fixed_disk, "the prefix's fixed disk is listed with figures");
  Expect(Contains(TextOf(report), L" Q:  No drive") == unknown_listed,
         unknown_listed ? "unused letters are listed under Unknown"
                        : "unused letters are hidden while Unknown is clear");
}

struct FaceSearch {
  std::wstring face;
  bool found = false;
  bool fixed = false;
};

int CALLBACK VisitFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) {
  auto& search = *reinterpret_cast<FaceSearch*>(data);
  search.found = true;
  search.fixed = search.fixed || (font->lfPitchAndFamily & 3) == FIXED_PITCH;
  return TRUE;
}

// Is the face a fixed-pitch screen font, as this process sees the fonts?
bool IsFixedPitch(const std::wstring& face) {
  FaceSearch search{face};
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(wanted.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &wanted, VisitFace, reinterpret_cast<LPARAM>(&search), 0);
  ReleaseDC(nullptr, screen);
  return search.found && search.fixed;
}

std::vector<std::wstring> ComboItems(HWND combo) {
  std::vector<std::wstring> items;
  const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const auto length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    std::vector<wchar_t> text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(text.data()));
    items.emplace_back(text.data());
  }
  return items;
}

void Select(HWND dialog, int combo_id, const std::wstring& text) {
  HWND combo = GetDlgItem(dialog, combo_id);
  SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
               reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(combo_id, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo));
}

// Opens the font dialog as a user does from the keyboard: the menu key on a
// check box, which opens the bar's menu at the box's corner, then "Font".
HWND OpenFontDialog(ProgramUnderTest& program, HWND main) {
  HWND box = FindDescendant(main, BoxControlId(kBoxHardDisk));
  PostMessageW(box, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box), MAKELPARAM(-1, -1));
  HWND menu = WaitForTopWindow(program.process_id(), L"#32768", nullptr, true);
  if (!Expect(menu != nullptr, "the menu opens on a check box")) return nullptr;
  RECT menu_rect{}, box_rect{};
  GetWindowRect(menu, &menu_rect);
  GetWindowRect(box, &box_rect);
  Expect(menu_rect.left == box_rect.left && menu_rect.top == box_rect.top,
         "the menu key opens the menu at the box's corner: " + Describe(menu_rect) + " for " +
             Describe(box_rect));
  PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
  HWND dialog = WaitForTopWindow(program.process_id(), L"#32770", main, true);
  Expect(dialog != nullptr, "\"Font\" opens the font dialog");
  return dialog;
}

// The stored face ("Terminal") is not installed here: the dialog starts from
// the face the report is drawn in, upright, at the stored 10 points, and OK
// without a change leaves the report as it was.
void CheckFontDialogStartsFromTheDrawnFont(ProgramUnderTest& program, HWND main) {
  HWND report = FindDescendant(main, kIdReport);
  const int height_before = LineHeight(report);
  HWND dialog = OpenFontDialog(program, main);
  if (dialog == nullptr) return;
  const std::wstring face = TextOf(GetDlgItem(dialog, cmb1));
  const std::vector<std::wstring> faces = ComboItems(GetDlgItem(dialog, cmb1));
  bool listed = false;
  for (const std::wstring& item : faces) listed = listed || item == face;
  Expect(!face.empty() && face[0] != L'@' && listed,
         "the dialog starts from a listed upright face: " + Narrow(face));
  Expect(TextOf(GetDlgItem(dialog, cmb3)) == L"10",
         "the dialog starts at the stored 10 points: " + Narrow(TextOf(GetDlgItem(dialog, cmb3))));
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  Expect(WaitForWindowGone(dialog), "OK closes the dialog");
  Expect(LineHeight(report) == height_before,
         "OK without a change keeps the report's lines " + std::to_string(height_before) +
             " pixels high, not " + std::to_string(LineHeight(report)));
}

// The font dialog from the bar's menu: its place, its list, Apply, Cancel.
// Returns the face chosen and applied.
std::wstring CheckFontDialog(ProgramUnderTest& program, HWND main) {
  HWND report = FindDescendant(main, kIdReport);
  HWND dialog = OpenFontDialog(program, main);
  if (dialog == nullptr) return {};
  RECT rect{};
  GetWindowRect(dialog, &rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  const int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
  Expect(rect.left == (screen_w - width) / 2 && rect.top == (screen_h - height) / 3,
         "the dialog is centred with its top at a third: " + Describe(rect));

  const std::vector<std::wstring> faces = ComboItems(GetDlgItem(dialog, cmb1));
  Expect(!faces.empty(), "the dialog lists fonts");
  for (const std::wstring& face : faces) {
    Expect(IsFixedPitch(face), "listed font is fixed pitch: " + Narrow(face));
    Expect(face.empty() || face[0] != L'@', "listed font is not vertical: " + Narrow(face));
  }
  Expect(!GetDlgItem(dialog, chx1) || !IsWindowVisible(GetDlgItem(dialog, chx1)),
         "no effects (strikeout) in the dialog");
  HWND apply = GetDlgItem(dialog, psh3);
  Expect(apply != nullptr && IsWindowVisible(apply), "the dialog has an Apply button");

  std::wstring chosen = faces.empty() ? L"" : faces.front();
  for (const std::wstring& face : faces) {
    if (face == L"DejaVu Sans Mono") chosen = face;
  }
  const int height_before = LineHeight(report);
  Select(dialog, cmb1, chosen);
  Select(dialog, cmb3, L"20");
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(psh3, BN_CLICKED), reinterpret_cast<LPARAM>(apply));
  const int height_applied = LineHeight(report);
  Expect(height_applied >= 20 && height_applied != height_before,
         "Apply changes the report font at once: lines " + std::to_string(height_before) +
             " then " + std::to_string(height_applied) + " pixels high");
  Expect(IsWindow(dialog) != FALSE, "the dialog stays open after Apply");

  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  Expect(WaitForWindowGone(dialog), "Cancel closes the dialog");
  Expect(LineHeight(report) == height_applied, "Cancel keeps what Apply set");
  return chosen;
}

void Interactive(const std::wstring& exe, const std::wstring& work) {
  ProgramUnderTest program(exe, work + L"\\interactive");
  if (!Expect(program.copied(), "the program is copied")) return;
  program.WriteSetting(L"Window", L"Left", L"20");
  program.WriteSetting(L"Window", L"Top", L"30");
  program.WriteSetting(L"Window", L"Width", L"500");
  program.WriteSetting(L"Window", L"Height", L"300");
  program.WriteSetting(L"SetUp", L"ScanFixed", L"1");
  if (!Expect(program.Start(L""), "the program starts")) return;

  HWND main = WaitForTopWindow(program.process_id(), L"Quorbel", nullptr, true);
  if (!Expect(main != nullptr, "the main window appears")) return;
  Expect(TextOf(main) == L"Quorbel", "the caption is Quorbel");
  RECT rect{};
  GetWindowRect(main, &rect);
  Expect(SameRect(rect, {20, 30, 520, 330}), "the stored bounds: " + Describe(rect));
  Expect(!IsIconic(main), "an interactive run is not minimized");
  Sleep(WaitBound(500));  // drawn
  CheckCaptionsFit(main);
  GUITHREADINFO input{};
  input.cbSize = sizeof input;
  GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &input);
  Expect(input.hwndFocus == FindDescendant(main, kIdRefresh),
         "REFRESH, first in the keyboard order, has the focus at start");
  CheckControls(main, kPlacesAt96);

  HWND report = FindDescendant(main, kIdReport);
  CheckReport(report, false);
  SendMessageW(FindDescendant(main, BoxControlId(kBoxUnknown)), BM_CLICK, 0, 0);
  CheckReport(report, true);
  SendMessageW(FindDescendant(main, kIdRefresh), BM_CLICK, 0, 0);
  CheckReport(report, true);

  SetWindowPos(main, nullptr, 0, 0, 300, 300, SWP_NOMOVE | SWP_NOZORDER);
  GetWindowRect(main, &rect);
  Expect(rect.right - rect.left == 450, "sized to 300 wide it stays 450: " + Describe(rect));

  CheckFontDialogStartsFromTheDrawnFont(program, main);
  const std::wstring face = CheckFontDialog(program, main);

  PostMessageW(main, WM_CLOSE, 0, 0);
  DWORD exit_code = 1;
  Expect(program.WaitForExit(WaitBound(20000), exit_code), "closing the window ends the program");
  Expect(exit_code == 0, "the program returns 0");
  const std::map<std::pair<std::wstring, std::wstring>, std::wstring> expected{
      {{L"Window", L"Left"}, L"20"},    {{L"Window", L"Top"}, L"30"},
      {{L"Window", L"Width"}, L"450"},  {{L"Window", L"Height"}, L"300"},
      {{L"SetUp", L"ScanFixed"}, L"1"}, {{L"SetUp", L"ScanUnknown"}, L"1"},
      {{L"SetUp", L"ScanCDROM"}, L"0"}, {{L"Font", L"Name"}, face},
      {{L"Font", L"Size"}, L"20"},
  };
  for (const auto& [key, value] : expected) {
    const std::wstring stored = program.ReadSetting(key.first.c_str(), key.second.c_str());
    Expect(stored == value, "settings " + Narrow(key.first) + " " + Narrow(key.second) + " = " +
                                Narrow(stored) + ", not " + Narrow(value));
  }
}

// A directory name with a letter beyond ASCII that the ANSI code page has,
// so the error box must carry it through the code page conversions.
std::wstring NonAsciiName() {
  const wchar_t letter[] = L"\u00C4";
  BOOL lossy = FALSE;
  char ansi[8] = {};
  WideCharToMultiByte(CP_ACP, 0, letter, 1, ansi, sizeof ansi, nullptr, &lossy);
  return lossy ? L"log-error" : std::wstring(L"log-error-") + letter;
}

// The system's words for an error as a message gives them: without the line
// end and the final period.
std::wstring SystemWords(DWORD error) {
  wchar_t text[512] = {};
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, text, static_cast<DWORD>(std::size(text)), nullptr);
  while (length > 0 && std::wcschr(L"\r\n .\x3002", text[length - 1]) != nullptr) --length;
  return std::wstring(text, length);
}

// Waits until the window is gone, for at most milliseconds (scaled).
bool WaitForWindowGoneWithin(HWND window, DWORD milliseconds) {
  constexpr DWORD kPollMs = 50;
  for (DWORD waited = 0, bound = WaitBound(milliseconds); waited < bound; waited += kPollMs) {
    if (!IsWindow(window)) return true;
    Sleep(kPollMs);
  }
  return !IsWindow(window);
}

// An unattended run whose log cannot be written shows one box naming the
// file and the system's reason, and ends by itself once the box is
// answered: nobody is there to close its window. A box nobody answers
// closes itself after its bound, and the run ends all the same. Its exit
// status is the monitoring plugins' UNKNOWN, unless a drive is at a level:
// that wins.
void LogError(const std::wstring& exe, const std::wstring& work) {
  const struct {
    const char* name;
    const wchar_t* folder;
    bool directory;   // a directory in the log's place, else a read-only log
    bool critical_c;  // C: at its critical level (a floor no disk is above)
    DWORD exit_code;
    bool answered = true;  // the test presses the box's OK
  } cases[] = {
      {"a directory in the way", L"", true, false, 3},
      {"a read-only log", L"-ro", false, false, 3},
      {"a read-only log and a critical drive", L"-critical", false, true, 2},
      {"nobody answers the box", L"-unanswered", false, false, 3, false},
      {"nobody answers the box, a critical drive", L"-unanswered-critical", false, true, 2, false},
  };
  for (const auto& c : cases) {
    const std::string name = c.name;
    ProgramUnderTest program(exe, work + L"\\" + NonAsciiName() + c.folder);
    if (!Expect(program.copied(), name + ": the program is copied")) continue;
    if (c.critical_c) program.WriteSetting(L"Alert C:", L"CriticalFreeBelow", L"999T");
    const std::wstring log = program.File(L"QUORBEL.LOG");
    if (c.directory) {
      CreateDirectoryW(log.c_str(), nullptr);
    } else {
      const HANDLE file = CreateFileW(log.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
      DWORD written = 0;
      WriteFile(file, "old\r\n", 5, &written, nullptr);
      CloseHandle(file);
      SetFileAttributesW(log.c_str(), FILE_ATTRIBUTE_READONLY);
    }
    if (!Expect(program.Start(L"x"), name + ": the program starts")) continue;

    HWND main = WaitForTopWindow(program.process_id(), L"Quorbel");
    if (!Expect(main != nullptr, name + ": the main window is made")) continue;
    HWND box = WaitForTopWindow(program.process_id(), L"#32770", main, true);
    if (!Expect(box != nullptr, name + ": the error box appears")) continue;
    Expect(TextOf(box) == L"Quorbel", name + ": the box's caption is Quorbel");
    const std::wstring expected = L"\uFF8C\uFF67\uFF72\uFF99 " + log +
                                  L" \u3092\u4F5C\u6210\u3067\u304D\u307E\u305B\u3093. (" + log +
                                  L": " + SystemWords(ERROR_ACCESS_DENIED) + L")";
    const std::wstring shown = TextOf(GetDlgItem(box, 0xFFFF));
    Expect(shown == expected,
           name + ": the box says " + Narrow(shown) + ", not " + Narrow(expected));
    Expect(!IsWindowEnabled(main), name + ": the main window is disabled while the box is up");
    if (c.answered) {
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      Expect(WaitForWindowGone(box), name + ": OK closes the box");
    } else {
      constexpr DWORD kSlackMs = 10000;
      Expect(WaitForWindowGoneWithin(box, kUnattendedErrorBoxMs + kSlackMs),
             name + ": the box closes itself within " +
                 std::to_string((kUnattendedErrorBoxMs + kSlackMs) / 1000) + " s");
    }

    DWORD exit_code = 0;
    if (!Expect(program.WaitForExit(WaitBound(10000), exit_code),
                name + ": the run ends by itself once the box is answered")) {
      PostMessageW(main, WM_CLOSE, 0, 0);
      program.WaitForExit(WaitBound(20000), exit_code);
      continue;
    }
    Expect(exit_code == c.exit_code, name + ": the run ends with exit code " +
                                         std::to_string(c.exit_code) + ", not " +
                                         std::to_string(exit_code));
    Expect(program.ReadSetting(L"Window", L"Width") == L"450",
           name + ": the close wrote the settings");
    SetFileAttributesW(log.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// The screens' DPI as the prefix was set up: both places Windows keeps it
// must agree.
int PrefixDpi() {
  DWORD user = 0, machine = 0, size = sizeof user;
  RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", RRF_RT_REG_DWORD,
               nullptr, &user, &size);
  size = sizeof machine;
  RegGetValueW(HKEY_LOCAL_MACHINE,
               L"System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts",
               L"LogPixels", RRF_RT_REG_DWORD, nullptr, &machine, &size);
  return user == machine ? static_cast<int>(user) : 0;
}

// At 150 % the window is drawn at the screen's scale, every length half as
// long again, while the settings keep the 96-DPI numbers.
void Scaled(const std::wstring& exe, const std::wstring& work) {
  const int dpi = PrefixDpi();
  if (!Expect(dpi == 144, "the prefix is at 144 dots per inch: " + std::to_string(dpi))) {
    return;
  }
  ProgramUnderTest program(exe, work + L"\\scaled");
  if (!Expect(program.copied(), "the program is copied")) return;
  program.WriteSetting(L"Window", L"Left", L"20");
  program.WriteSetting(L"Window", L"Top", L"30");
  program.WriteSetting(L"Window", L"Width", L"450");
  program.WriteSetting(L"Window", L"Height", L"250");
  if (!Expect(program.Start(L""), "the program starts")) return;
  HWND main = WaitForTopWindow(program.process_id(), L"Quorbel", nullptr, true);
  if (!Expect(main != nullptr, "the main window appears")) return;

  RECT rect{};
  GetWindowRect(main, &rect);
  Expect(SameRect(rect, {30, 45, 30 + 675, 45 + 375}),
         "Width=450 at 144 dots per inch opens 675 wide: " + Describe(rect));
  CheckControls(main, kPlacesAt144);
  SetForegroundWindow(main);
  Sleep(WaitBound(500));  // drawn
  CheckCaptionsFit(main, dpi);

  PostMessageW(main, WM_CLOSE, 0, 0);
  DWORD exit_code = 1;
  Expect(program.WaitForExit(WaitBound(20000), exit_code) && exit_code == 0, "the close ends it");
  for (const auto& [key, value] : {std::pair{L"Left", L"20"}, std::pair{L"Top", L"30"},
                                   std::pair{L"Width", L"450"}, std::pair{L"Height", L"250"}}) {
    const std::wstring stored = program.ReadSetting(L"Window", key);
    Expect(stored == value, "written back in 96-DPI units: " + Narrow(key) + "=" + Narrow(stored) +
                                ", not " + Narrow(value));
  }
}

// Folders named in scripts the ANSI code page of the test's system lacks:
// the unattended run still writes both files into them.
void Folders(const std::wstring& exe, const std::wstring& work) {
  const wchar_t* const names[] = {L"\u30C7\u30FC\u30BF",                     // Japanese: "data"
                                  L"\u041F\u0440\u0438\u0432\u0435\u0442"};  // Russian: "hello"
  for (const wchar_t* name : names) {
    const std::string folder = Narrow(name);
    ProgramUnderTest program(exe, work + L"\\" + name);
    if (!Expect(program.copied(), "the program is copied into " + folder)) continue;
    if (!Expect(program.Start(L"x"), "the program starts in " + folder)) continue;
    DWORD exit_code = 1;
    Expect(program.WaitForExit(WaitBound(20000), exit_code) && exit_code == 0,
           "the unattended run in " + folder + " ends by itself");
    for (const wchar_t* file : {L"QUORBEL.LOG", L"QUORBEL.INI"}) {
      Expect(GetFileAttributesW(program.File(file).c_str()) != INVALID_FILE_ATTRIBUTES,
             Narrow(file) + " is written in " + folder);
    }
    Expect(program.ReadSetting(L"Window", L"Width") == L"450",
           "the settings in " + folder + " read back");
  }

  // A log that cannot be written there: the error box names the real path.
  ProgramUnderTest program(exe, work + L"\\" + names[0] + L"-log");
  if (!Expect(program.copied(), "the program is copied")) return;
  CreateDirectoryW(program.File(L"QUORBEL.LOG").c_str(), nullptr);
  if (!Expect(program.Start(L"x"), "the program starts")) return;
  HWND main = WaitForTopWindow(program.process_id(), L"Quorbel");
  HWND box =
      main != nullptr ? WaitForTopWindow(program.process_id(), L"#32770", main, true) : nullptr;
  if (Expect(box != nullptr, "the error box appears")) {
    const std::wstring shown = TextOf(GetDlgItem(box, 0xFFFF));
    Expect(shown.find(program.File(L"QUORBEL.LOG")) != std::wstring::npos,
           "the box names " + Narrow(program.File(L"QUORBEL.LOG")) + ": " + Narrow(shown));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    WaitForWindowGone(box);
  }
  if (main != nullptr) PostMessageW(main, WM_CLOSE, 0, 0);
  DWORD exit_code = 1;
  Expect(program.WaitForExit(WaitBound(20000), exit_code), "the run ends when closed");
}

// Wine's mount manager's own request to give a drive letter to a Unix
// directory or take it away, as Wine's configuration tool sends it: how a
// new volume or a mapped drive reaches Windows programs there. The mount
// manager tells every window of the arrival or removal of the volume.
constexpr DWORD kMountManagerType = 0x6d;  // 'm'
constexpr DWORD kDefineUnixDrive =
    CTL_CODE(kMountManagerType, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
struct UnixDriveRequest {
  ULONG size;
  ULONG type;
  ULONG fs_type;
  DWORD serial;
  ULONGLONG unix_dev;
  WCHAR letter;
  USHORT mount_point_offset;
  USHORT device_offset;
  USHORT label_offset;
};

// Gives the letter to the Unix directory (type DRIVE_FIXED), or takes it
// away (unix_path empty).
bool DefineUnixDrive(wchar_t letter, const std::string& unix_path) {
  std::vector<char> request(sizeof(UnixDriveRequest) + unix_path.size() + 1, '\0');
  UnixDriveRequest head{};
  head.size = static_cast<ULONG>(request.size());
  head.type = unix_path.empty() ? DRIVE_NO_ROOT_DIR : DRIVE_FIXED;
  head.letter = static_cast<WCHAR>(letter - L'A' + L'a');
  if (!unix_path.empty()) {
    head.mount_point_offset = sizeof(UnixDriveRequest);
    std::copy(unix_path.begin(), unix_path.end(), request.begin() + sizeof(UnixDriveRequest));
  }
  std::memcpy(request.data(), &head, sizeof head);
  HANDLE manager =
      CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (manager == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  const BOOL done =
      DeviceIoControl(manager, kDefineUnixDrive, request.data(), static_cast<DWORD>(request.size()),
                      nullptr, 0, &returned, nullptr);
  CloseHandle(manager);
  return done != FALSE;
}

// The last letter from Y: down that no drive has.
wchar_t FreeLetter() {
  const DWORD used = GetLogicalDrives();
  for (wchar_t letter = L'Y'; letter > L'D'; --letter) {
    if ((used & (1u << (letter - L'A'))) == 0) return letter;
  }
  return 0;
}

// Waits up to two seconds for the report to show a measured line for the
// letter, or no line for it; true when it does.
bool ReportFollows(HWND report, wchar_t letter, bool listed) {
  const std::wstring prefix = std::wstring(L" ") + letter + L":  ";
  const DWORD start = GetTickCount();
  for (;;) {
    bool found = false;
    for (const std::wstring& line : Lines(TextOf(report))) {
      if (line.compare(0, prefix.size(), prefix) == 0 && Contains(line, L"k(")) found = true;
    }
    if (found == listed) return true;
    if (GetTickCount() - start > WaitBound(2000)) return false;
    Sleep(50);
  }
}

// The report's line for the letter, or nothing.
std::wstring LineOf(HWND report, wchar_t letter) {
  const std::wstring prefix = std::wstring(L" ") + letter + L":";
  for (const std::wstring& line : Lines(TextOf(report))) {
    if (line.compare(0, prefix.size(), prefix) == 0) return line;
  }
  return {};
}

// Waits up to two seconds for the letter's line to differ from before.
bool LineChanges(HWND report, wchar_t letter, const std::wstring& before) {
  const DWORD start = GetTickCount();
  while (LineOf(report, letter) == before) {
    if (GetTickCount() - start > WaitBound(2000)) return false;
    Sleep(50);
  }
  return true;
}

// A file of the given size, its blocks allocated on the disk.
bool WriteBallast(const std::wstring& path, DWORD bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::vector<char> chunk(1 << 20, 'q');
  bool written = true;
  for (DWORD done = 0; written && done < bytes; done += static_cast<DWORD>(chunk.size())) {
    DWORD wrote = 0;
    written = WriteFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &wrote, nullptr) &&
              wrote == chunk.size();
  }
  written = written && FlushFileBuffers(file);
  CloseHandle(file);
  return written;
}

// The open window follows drive letters by itself: one given and taken by
// the mount manager (a volume's arrival and removal) shows in the report,
// and goes, within two seconds without a click; one defined for the session
// alone, which sends no message at all (as a mapped network drive does),
// brings a rescan within two seconds too.
void DriveLetters(const std::wstring& exe, const std::wstring& work) {
  ProgramUnderTest program(exe, work + L"\\drive-letters");
  if (!Expect(program.copied(), "the program is copied")) return;
  const wchar_t letter = FreeLetter();
  if (!Expect(letter != 0, "a free drive letter")) return;
  // Z: is the prefix's view of /: the Unix path of the test's directory.
  std::string unix_path = Narrow(work.substr(2));
  std::replace(unix_path.begin(), unix_path.end(), '\\', '/');
  if (!Expect(program.Start(L""), "the program starts")) return;
  HWND main = WaitForTopWindow(program.process_id(), L"Quorbel", nullptr, true);
  if (!Expect(main != nullptr, "the main window appears")) return;
  HWND report = FindDescendant(main, kIdReport);
  Expect(ReportFollows(report, letter, false), "the free letter is not in the report");

  const std::string name = std::string(1, static_cast<char>(letter)) + ":";
  if (Expect(DefineUnixDrive(letter, unix_path), "the mount manager gives " + name)) {
    Expect(ReportFollows(report, letter, true),
           "the window shows the mount manager's new " + name + " within 2 s");
    Expect(DefineUnixDrive(letter, ""), "the mount manager takes " + name + " away");
    Expect(ReportFollows(report, letter, false),
           "the window drops the mount manager's " + name + " within 2 s");
  }
  DefineUnixDrive(letter, "");

  // A letter defined for the session alone sends no message, as a mapped
  // network drive does not; Wine gives such a letter no drive type, so the
  // rescan shows only in the figures of C:, changed meanwhile by a file of
  // 64 MB that no notice tells of.
  const wchar_t device[] = {letter, L':', L'\0'};
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring ballast = std::wstring(temp) + L"quorbel-drive-letters.bin";
  const std::wstring before = LineOf(report, L'C');
  if (Expect(WriteBallast(ballast, 64 << 20), "64 MB written on C:") &&
      Expect(DefineDosDeviceW(0, device, work.c_str()) != FALSE,
             "a session letter " + name + " is defined")) {
    Expect(LineChanges(report, L'C', before),
           "the window scans again within 2 s of the session's new " + name);
    const std::wstring with_ballast = LineOf(report, L'C');
    DeleteFileW(ballast.c_str());
    DefineDosDeviceW(DDD_REMOVE_DEFINITION, device, nullptr);
    Expect(LineChanges(report, L'C', with_ballast),
           "the window scans again within 2 s of the session's " + name + " going");
  }
  DeleteFileW(ballast.c_str());

  PostMessageW(main, WM_CLOSE, 0, 0);
  DWORD exit_code = 1;
  Expect(program.WaitForExit(WaitBound(20000), exit_code) && exit_code == 0, "the close ends it");
}

// Keys typed as a user types them: into the window that has the keyboard,
// which must be the foreground window.
void Type(WORD key, bool extended = false) {
  INPUT input[2]{};
  for (INPUT& one : input) {
    one.type = INPUT_KEYBOARD;
    one.ki.wVk = key;
    one.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    one.ki.dwFlags = extended ? KEYEVENTF_EXTENDEDKEY : 0;
  }
  input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
  SendInput(2, input, sizeof(INPUT));
  Sleep(100);
}

void TypeWithControl(WORD key) {
  INPUT control{};
  control.type = INPUT_KEYBOARD;
  control.ki.wVk = VK_CONTROL;
  SendInput(1, &control, sizeof(INPUT));
  Type(key);
  control.ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(1, &control, sizeof(INPUT));
  Sleep(100);
}

// A click of the left button in the middle of the window.
void ClickInto(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  INPUT input[2]{};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, input, sizeof(INPUT));
  Sleep(200);
}

HWND FocusOf(HWND main) {
  GUITHREADINFO input{};
  input.cbSize = sizeof input;
  GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &input);
  return input.hwndFocus;
}

// Waits up to two seconds for the focus to reach the control.
bool FocusReaches(HWND main, HWND control) {
  for (int poll = 0; poll < 40; ++poll) {
    if (FocusOf(main) == control) return true;
    Sleep(50);
  }
  return false;
}

bool BringToFront(HWND main) {
  for (int attempt = 0; attempt < 40; ++attempt) {
    SetForegroundWindow(main);
    if (GetForegroundWindow() == main) return true;
    Sleep(50);
  }
  return false;
}

// Does the report show a new scan within a second? The C: line moves with
// the ballast file written or removed just before, which no notice tells.
bool RefreshedBy(HWND report, const std::wstring& ballast, const std::function<void()>& press) {
  const std::wstring before = LineOf(report, L'C');
  if (GetFileAttributesW(ballast.c_str()) == INVALID_FILE_ATTRIBUTES) {
    WriteBallast(ballast, 16 << 20);
  } else {
    DeleteFileW(ballast.c_str());
  }
  press();
  const DWORD start = GetTickCount();
  while (LineOf(report, L'C') == before) {
    if (GetTickCount() - start > WaitBound(1000)) return false;
    Sleep(50);
  }
  return true;
}

// Enter, the keypad's Enter and Space press the focused REFRESH; Enter on a
// focused check box does nothing. Escape with the report focused, after a
// click into it and Ctrl+A, leaves the program open: the main window is no
// dialog.
void Keys(const std::wstring& exe, const std::wstring& work) {
  ProgramUnderTest program(exe, work + L"\\keys");
  if (!Expect(program.copied(), "the program is copied")) return;
  if (!Expect(program.Start(L""), "the program starts")) return;
  HWND main = WaitForTopWindow(program.process_id(), L"Quorbel", nullptr, true);
  if (!Expect(main != nullptr, "the main window appears")) return;
  if (!Expect(BringToFront(main), "the window comes to the front")) return;
  HWND report = FindDescendant(main, kIdReport);
  HWND refresh = FindDescendant(main, kIdRefresh);
  Expect(FocusReaches(main, refresh), "REFRESH has the focus");

  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring ballast = std::wstring(temp) + L"quorbel-keys.bin";
  struct KeyCase {
    const char* name;
    WORD key;
    bool extended;
  };
  for (const KeyCase& key :
       {KeyCase{"Enter", VK_RETURN, false}, KeyCase{"the keypad's Enter", VK_RETURN, true},
        KeyCase{"Space", VK_SPACE, false}}) {
    Expect(RefreshedBy(report, ballast, [&] { Type(key.key, key.extended); }),
           std::string(key.name) + " on the focused REFRESH refreshes the report");
  }

  Type(VK_TAB);
  HWND hard_disk = FindDescendant(main, BoxControlId(kBoxHardDisk));
  if (Expect(FocusReaches(main, hard_disk), "Tab moves to the HardDisk box")) {
    Expect(!RefreshedBy(report, ballast, [] { Type(VK_RETURN); }),
           "Enter on a focused check box does not refresh");
    Expect(SendMessageW(hard_disk, BM_GETCHECK, 0, 0) == BST_CHECKED,
           "Enter leaves the box as it was");
  }
  DeleteFileW(ballast.c_str());

  ClickInto(report);
  Expect(FocusReaches(main, report), "a click puts the focus in the report");
  TypeWithControl('A');
  Type(VK_ESCAPE);
  DWORD exit_code = 1;
  Expect(!program.WaitForExit(1000, exit_code) && IsWindow(main),
         "Escape in the report leaves the program open");
  Expect(FocusReaches(main, report), "and the report focused");

  PostMessageW(main, WM_CLOSE, 0, 0);
  Expect(program.WaitForExit(WaitBound(20000), exit_code) && exit_code == 0, "the close ends it");
}

// The bar lies whole in the window's client area, and the report above it
// shows its header and the first drive line whole, but not a third line:
// the window is no higher than that takes.
void CheckBarHeaderAndOneDrive(HWND main, const std::string& name) {
  RECT client{}, bar{};
  GetClientRect(main, &client);
  GetWindowRect(FindDescendant(main, kIdBar), &bar);
  MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&bar), 2);
  Expect(bar.top >= 0 && bar.bottom <= client.bottom && bar.bottom > bar.top,
         name + ": the bar " + Describe(bar) + " lies in the client area " + Describe(client));
  HWND report = FindDescendant(main, kIdReport);
  RECT view{};
  GetClientRect(report, &view);
  const int first_top = static_cast<short>(HIWORD(SendMessageW(report, EM_POSFROMCHAR, 0, 0)));
  const int line = LineHeight(report);
  Expect(line > 0 && view.bottom >= first_top + 2 * line,
         name + ": the header and the first drive line show whole (" + std::to_string(view.bottom) +
             " pixels for lines of " + std::to_string(line) + ")");
  Expect(view.bottom < first_top + 3 * line,
         name + ": the window is no higher than two lines take (" + std::to_string(view.bottom) +
             " pixels for lines of " + std::to_string(line) + ")");
}

int WindowHeight(HWND main) {
  RECT rect{};
  GetWindowRect(main, &rect);
  return rect.bottom - rect.top;
}

// Stored heights too low for the bar and one report line open the window at
// the least height that shows them, at the screen's scale; it cannot be
// made lower from outside, and what is written back opens the same again.
void Heights(const std::wstring& exe, const std::wstring& work) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  int least = 0;
  std::wstring least_stored;
  for (const wchar_t* stored : {L"0", L"25", L"-5", L"26", L"35"}) {
    const std::string name = "Height=" + Narrow(stored);
    ProgramUnderTest program(exe, work + L"\\height" + stored);
    if (!Expect(program.copied(), "the program is copied")) return;
    program.WriteSetting(L"Window", L"Left", L"20");
    program.WriteSetting(L"Window", L"Top", L"30");
    program.WriteSetting(L"Window", L"Width", L"450");
    program.WriteSetting(L"Window", L"Height", stored);
    if (!Expect(program.Start(L""), name + ": the program starts")) continue;
    HWND main = WaitForTopWindow(program.process_id(), L"Quorbel", nullptr, true);
    if (!Expect(main != nullptr, name + ": the main window appears")) continue;
    Sleep(300);
    CheckBarHeaderAndOneDrive(main, name);
    const int height = WindowHeight(main);
    if (least == 0) least = height;
    Expect(height == least, name + " opens " + std::to_string(height) + " high, not " +
                                std::to_string(least) + " as the others");

    // Another program, or a drag, makes it lower.
    SetWindowPos(main, nullptr, 0, 0, ScaledToDpi(450, dpi), 10,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Expect(WindowHeight(main) == least, name + ": sized 10 high it stays " + std::to_string(least) +
                                            ", not " + std::to_string(WindowHeight(main)));
    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD exit_code = 1;
    Expect(program.WaitForExit(WaitBound(20000), exit_code) && exit_code == 0,
           name + ": the close ends it");
    const std::wstring written = program.ReadSetting(L"Window", L"Height");
    Expect(written == std::to_wstring(DesignFromDpi(least, dpi)),
           name + ": written back as Height=" + Narrow(written));
    least_stored = written;
  }

  // What was written opens as it was: sessions leave the numbers alone.
  ProgramUnderTest program(exe, work + L"\\height-again");
  if (!Expect(program.copied(), "the program is copied")) return;
  program.WriteSetting(L"Window", L"Height", least_stored.c_str());
  for (int session = 1; session <= 3 && program.Start(L""); ++session) {
    HWND main = WaitForTopWindow(program.process_id(), L"Quorbel", nullptr, true);
    if (!Expect(main != nullptr, "the main window appears")) break;
    Expect(WindowHeight(main) == least, "session " + std::to_string(session) + " opens " +
                                            std::to_string(WindowHeight(main)) + " high");
    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD exit_code = 1;
    program.WaitForExit(WaitBound(20000), exit_code);
    Expect(program.ReadSetting(L"Window", L"Height") == least_stored,
           "session " + std::to_string(session) +
               " writes Height=" + Narrow(program.ReadSetting(L"Window", L"Height")));
  }
}

struct BalloonSearch {
  const std::wstring& part;
  HWND found;
};

BOOL CALLBACK VisitBalloon(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<BalloonSearch*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
  if (ClassOf(window) != L"tooltips_class32" || !Contains(TextOf(window), search.part)) return TRUE;
  search.found = window;
  return FALSE;
}

// The visible balloon of another process whose text holds part, or nullptr.
HWND ShownBalloon(const std::wstring& part) {
  BalloonSearch search{part, nullptr};
  EnumWindows(VisitBalloon, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Runs the program unattended and watches the screen until it has ended:
// whether a balloon with part was seen, and the run's exit code.
struct WatchedRun {
  bool ended = false;
  DWORD exit_code = 0;
  bool balloon_seen = false;
  bool balloon_outlived_run = false;
};
WatchedRun RunWatchingForBalloon(ProgramUnderTest& program, const std::wstring& part) {
  WatchedRun run;
  if (!program.Start(L"x")) return run;
  constexpr DWORD kPollMs = 50;
  for (DWORD waited = 0, bound = WaitBound(30000); waited < bound && !run.ended;
       waited += kPollMs) {
    run.balloon_seen = run.balloon_seen || ShownBalloon(part) != nullptr;
    run.ended = program.WaitForExit(kPollMs, run.exit_code);
  }
  if (!run.ended) return run;
  // The balloon goes with the program's icon, which goes as the run ends.
  HWND balloon = ShownBalloon(part);
  for (DWORD waited = 0, bound = WaitBound(5000); balloon != nullptr && waited < bound;
       waited += kPollMs) {
    Sleep(kPollMs);
    balloon = ShownBalloon(part);
  }
  run.balloon_outlived_run = balloon != nullptr;
  return run;
}

// A scheduled run with Notify=1 that finds a drive newly at a level puts up
// one balloon from the program's icon naming the drive and its figures,
// ends by itself and takes the balloon with it; the next run finding the
// drive in the same state leaves the desktop alone.
void Notice(const std::wstring& exe, const std::wstring& work) {
  ProgramUnderTest program(exe, work + L"\\notice");
  if (!Expect(program.copied(), "the program is copied")) return;
  program.WriteSetting(L"Alert", L"Notify", L"1");
  // Any disk in use is past 1 %.
  program.WriteSetting(L"Alert C:", L"UsedPercent", L"1");
  const std::wstring figures = L"(limit 1%)";

  const WatchedRun first = RunWatchingForBalloon(program, figures);
  if (!Expect(first.ended, "the first run ends by itself within 30 s")) return;
  Expect(first.exit_code == 1,
         "the first run ends with WARNING (1), not " + std::to_string(first.exit_code));
  Expect(first.balloon_seen, "a balloon saying C: is past its limit of 1 % appears");
  Expect(!first.balloon_outlived_run, "the balloon is gone within 5 s of the run's end");
  Expect(Contains(program.ReadSetting(L"Notified", L"C"), L"warning"),
         "the notified state is kept in the settings");

  const WatchedRun second = RunWatchingForBalloon(program, figures);
  if (!Expect(second.ended, "the second run ends by itself within 30 s")) return;
  Expect(second.exit_code == 1,
         "the second run ends with WARNING (1), not " + std::to_string(second.exit_code));
  Expect(!second.balloon_seen, "a run finding the same state shows no balloon");
}

}  // namespace
}  // namespace quorbel::gui

namespace {

using Scenario = void (*)(const std::wstring& exe, const std::wstring& work);

// One scenario as the one test of this run.
class ScenarioTest : public ::testing::Test {
 public:
  ScenarioTest(Scenario scenario, std::wstring exe, std::wstring work)
      : scenario_(scenario), exe_(std::move(exe)), work_(std::move(work)) {}
  void TestBody() override { scenario_(exe_, work_); }

 private:
  Scenario scenario_;
  std::wstring exe_;
  std::wstring work_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  using namespace quorbel::gui;
  const std::map<std::wstring, Scenario> scenarios{
      {L"interactive", Interactive}, {L"log-error", LogError}, {L"drive-letters", DriveLetters},
      {L"folders", Folders},         {L"scaled", Scaled},      {L"keys", Keys},
      {L"heights", Heights},         {L"notice", Notice},
  };
  const auto scenario = argc == 4 ? scenarios.find(argv[1]) : scenarios.end();
  if (scenario == scenarios.end()) {
    std::printf(
        "usage: gui_driver interactive|log-error|drive-letters|folders|scaled|keys|heights|notice "
        "QUORBEL.EXE "
        "WORK_DIR\n");
    return 2;
  }
  // Sees other programs' windows as the screen holds them. A driver unaware
  // of DPI is shown every length scaled back to 96 dots per inch, as
  // Windows 10 and Wine since 10 do. The call is looked up: older systems
  // have none, and scale nothing.
  using SetAwareness = BOOL(WINAPI*)(HANDLE);
  if (const auto set_awareness = reinterpret_cast<SetAwareness>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")))) {
    set_awareness(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  }
  // googletest sees no argument of the driver's.
  int test_argc = 1;
  char program_name[] = "gui_driver";
  char* test_argv[] = {program_name, nullptr};
  ::testing::InitGoogleTest(&test_argc, test_argv);
  std::string name = Narrow(scenario->first);
  std::replace(name.begin(), name.end(), '-', '_');
  const Scenario run = scenario->second;
  const std::wstring exe = argv[2], work = argv[3];
  ::testing::RegisterTest("GuiDriver", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                          [=]() -> ::testing::Test* { return new ScenarioTest(run, exe, work); });
  return RUN_ALL_TESTS();
}
