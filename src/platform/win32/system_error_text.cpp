/*
 * Fetches the system's message for an error code, trims its ending and converts it to UTF-8.
 */
#include "platform/win32/system_error_text.h"

#include <windows.h>

#include <array>

#include "platform/win32/ansi_text.h"

namespace quorbel {

std::string SystemErrorText(unsigned long error) {
  std::array<wchar_t, 512> text{};
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, text.data(), static_cast<DWORD>(text.size()), nullptr);
  // A failed call gives length 0, which skips the loop and yields an empty text.
  while (length > 0 &&
         (text[length - 1] == L'\r' || text[length - 1] == L'\n' || text[length - 1] == L' ' ||
          text[length - 1] == L'.' || text[length - 1] == L'\x3002')) {
    --length;
  }
  return WideToUtf8(std::wstring_view(text.data(), length));
}

}  // namespace quorbel
