/*
 * Finds and inspects the windows of a given process. Two bounded polling loops wait for a
 * top-level window to appear or to vanish, and the other functions search child windows, read
 * class, text and geometry, and turn results into comparable or printable form.
 */
#include "remote_window.h"

#include <vector>

#include "win32/time_scale.h"

namespace quorbel::gui {
namespace {

using testing::WaitBound;

constexpr DWORD kPollMs = 50;
// 20 s in steps of kPollMs.
DWORD Polls() {
  // If WaitBound returns 20000 unchanged, this gives 400 polls.
  return WaitBound(20000) / kPollMs;
}

struct Search {
  DWORD process_id;
  const wchar_t* window_class;
  // Null accepts a window with any owner.
  HWND owner;
  bool must_be_visible;
  HWND found;
};

// TRUE moves on to the next window; FALSE ends the enumeration at the first match.
BOOL CALLBACK Visit(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<Search*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != search.process_id) return TRUE;
  // ClassOf returns a std::wstring, so this compares characters, not pointers.
  if (ClassOf(window) != search.window_class) return TRUE;
  if (search.owner != nullptr && GetWindow(window, GW_OWNER) != search.owner) return TRUE;
  if (search.must_be_visible && !IsWindowVisible(window)) return TRUE;
  search.found = window;
  return FALSE;
}

}  // namespace

HWND WaitForTopWindow(DWORD process_id, const wchar_t* window_class, HWND owner,
                      bool must_be_visible) {
  for (DWORD poll = 0, polls = Polls(); poll < polls; ++poll) {
    Search search{process_id, window_class, owner, must_be_visible, nullptr};
    // EnumWindows also returns FALSE when Visit stops it, so success is judged by found.
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    Sleep(kPollMs);
  }
  return nullptr;
}

bool WaitForWindowGone(HWND window) {
  for (DWORD poll = 0, polls = Polls(); poll < polls; ++poll) {
    if (!IsWindow(window)) return true;
    Sleep(kPollMs);
  }
  return false;
}

// Searches depth first: a child's whole subtree comes before its next sibling, which decides the
// winner when ids repeat.
HWND FindDescendant(HWND parent, int id) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(child) == id) return child;
    if (HWND inner = FindDescendant(child, id)) return inner;
  }
  return nullptr;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring TextOf(HWND window) {
  // GetWindowTextW cannot read a control's text in another process, but these messages can.
  const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  return text.data();
}

RECT PlaceInParent(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  // Treats the RECT as two points and converts both from screen to parent client coordinates.
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::string Describe(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

int LineHeight(HWND edit) {
  const LRESULT second_line = SendMessageW(edit, EM_LINEINDEX, 1, 0);
  // A negative index means there is no second line to measure against.
  if (second_line < 0) return 0;
  const LRESULT first = SendMessageW(edit, EM_POSFROMCHAR, 0, 0);
  const LRESULT second = SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(second_line), 0);
  // The y coordinate is a signed high word, negative when scrolled above the top: -14 and 2 give
  // 16.
  return static_cast<short>(HIWORD(second)) - static_cast<short>(HIWORD(first));
}

std::string Narrow(const std::wstring& text) {
  // Length -1 counts the terminator, so "é" gives 3 and the resize leaves 2 bytes. A failed
  // conversion ends as an empty string.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), size, nullptr, nullptr);
  narrow.resize(narrow.size() - 1);
  return narrow;
}

}  // namespace quorbel::gui
