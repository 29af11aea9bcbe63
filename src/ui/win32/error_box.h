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
// is up. text is UTF-8 and already carries its final period. With
// close_after_ms the box closes itself after that long, as if its OK were
// pressed: an unattended run has nobody to answer it.
void ShowErrorBox(HWND owner, const std::string& text, UINT close_after_ms = 0);

template <typename Work>
void RunGuarded(HWND owner, Work&& work, UINT close_after_ms = 0) noexcept {
  try {
    try {
      work();
    } catch (const std::exception& error) {
      ShowErrorBox(owner, ErrorBoxText(error.what()), close_after_ms);
    } catch (...) {
      ShowErrorBox(owner, ErrorBoxText("Unexpected error"), close_after_ms);
    }
  } catch (...) {
    // Not even the box could be shown (out of memory); carry on regardless.
  }
}

}  // namespace quorbel
