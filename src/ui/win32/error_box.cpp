#include "ui/win32/error_box.h"

#include "platform/win32/ansi_text.h"

namespace quorbel {

void ShowErrorBox(HWND owner, const std::string& text) {
  const std::wstring wide = Utf8ToWide(text);
  MessageBoxW(owner, wide.c_str(), kErrorBoxCaption, MB_OK | MB_ICONSTOP);
}

}  // namespace quorbel
