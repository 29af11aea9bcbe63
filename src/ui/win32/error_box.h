// The application's error box, and the guard every entry from the window
// system runs its work in: a failure abandons that work, is shown, and the
// message loop goes on.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

#include "messages/errors.h"

namespace quorbel {

inline constexpr wchar_t kErrorBoxCaption[] = L"Quorbel";

// Modal, owned by owner so that the program's windows are disabled while it
// is up. text is UTF-8 and already carries its final period.
void ShowErrorBox(HWND owner, const std::string& text);

template <typename Work>
void RunGuarded(HWND owner, Work&& work) noexcept {
  try {
    try {
      work();
    } catch (const std::exception& error) {
      ShowErrorBox(owner, ErrorBoxText(error.what()));
    } catch (...) {
      ShowErrorBox(owner, ErrorBoxText("Unexpected error"));
    }
  } catch (...) {
    // Not even the box could be shown (out of memory); carry on regardless.
  }
}

}  // namespace quorbel
