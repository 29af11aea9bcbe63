// Finding and reading the windows of another process, as a user's tools
// would: by process, class and owner, and through messages the window
// system carries across processes.
#pragma once

#include <windows.h>

#include <string>

namespace quorbel::gui {

// Waits (bounded) for a visible or hidden top-level window of the process.
// owner: only windows owned by it; nullptr for any.
HWND WaitForTopWindow(DWORD process_id, const wchar_t* window_class, HWND owner = nullptr,
                      bool must_be_visible = false);
// Waits (bounded) until the window is gone.
bool WaitForWindowGone(HWND window);

HWND FindDescendant(HWND parent, int id);
std::wstring ClassOf(HWND window);
std::wstring TextOf(HWND window);  // WM_GETTEXT, which crosses processes
RECT PlaceInParent(HWND window);
std::string Describe(const RECT& rect);
bool SameRect(const RECT& a, const RECT& b);

// Vertical distance between the first two lines of an edit control: the
// height of a line in its current font.
int LineHeight(HWND edit);

std::string Narrow(const std::wstring& text);

}  // namespace quorbel::gui
