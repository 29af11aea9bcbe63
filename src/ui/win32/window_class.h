// The program's one window class, registered for as long as its owner
// lives. The main window and the two panels of its bottom bar are of it.
#pragma once

#include <windows.h>

namespace quorbel {

inline constexpr wchar_t kWindowClassName[] = L"Quorbel";

class WindowClass {
 public:
  WindowClass(HINSTANCE instance, WNDPROC procedure);
  ~WindowClass();
  WindowClass(const WindowClass&) = delete;
  WindowClass& operator=(const WindowClass&) = delete;

  explicit operator bool() const { return atom_ != 0; }

 private:
  HINSTANCE instance_;
  ATOM atom_;
};

}  // namespace quorbel
