/*
 * Registers the window class for the object's lifetime; an atom of 0 marks a failed registration,
 * which the destructor then leaves alone.
 */
#include "ui/win32/window_class.h"

namespace quorbel {

WindowClass::WindowClass(HINSTANCE instance, WNDPROC procedure) : instance_(instance), atom_(0) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  if (window_class.hIcon == nullptr) window_class.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour is passed as its index plus one in place of a brush.
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  window_class.lpszClassName = kWindowClassName;
  atom_ = RegisterClassExW(&window_class);
}

WindowClass::~WindowClass() {
  if (atom_ != 0) UnregisterClassW(kWindowClassName, instance_);
}

}  // namespace quorbel
