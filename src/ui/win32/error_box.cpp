#include "ui/win32/error_box.h"

#include <cwchar>
#include <iterator>

#include "platform/win32/ansi_text.h"

namespace quorbel {
namespace {

// The message box is a dialog of the system's dialog class, captioned as
// ours; the font dialog, the only other dialog, is captioned otherwise.
BOOL CALLBACK AnswerErrorBox(HWND window, LPARAM) {
  wchar_t name[16] = {};
  wchar_t caption[std::size(kErrorBoxCaption) + 1] = {};
  if (GetClassNameW(window, name, static_cast<int>(std::size(name))) > 0 &&
      std::wcscmp(name, L"#32770") == 0 &&
      GetWindowTextW(window, caption, static_cast<int>(std::size(caption))) > 0 &&
      std::wcscmp(caption, kErrorBoxCaption) == 0) {
    PostMessageW(window, WM_COMMAND, IDOK, 0);
  }
  return TRUE;
}

// The box's own message loop runs on this thread and dispatches the
// thread's timer here: its OK is pressed for it.
void CALLBACK ErrorBoxTimeUp(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  EnumThreadWindows(GetCurrentThreadId(), AnswerErrorBox, 0);
}

// A timer of this thread, for as long as one box is up.
class ThreadTimer {
 public:
  ThreadTimer(UINT milliseconds, TIMERPROC procedure)
      : id_(milliseconds > 0 ? SetTimer(nullptr, 0, milliseconds, procedure) : 0) {}
  ~ThreadTimer() {
    if (id_ != 0) KillTimer(nullptr, id_);
  }
  ThreadTimer(const ThreadTimer&) = delete;
  ThreadTimer& operator=(const ThreadTimer&) = delete;

 private:
  UINT_PTR id_;
};

}  // namespace

void ShowErrorBox(HWND owner, const std::string& text, UINT close_after_ms) {
  const std::wstring wide = Utf8ToWide(text);
  const ThreadTimer time_up(close_after_ms, ErrorBoxTimeUp);
  MessageBoxW(owner, wide.c_str(), kErrorBoxCaption, MB_OK | MB_ICONSTOP);
}

}  // namespace quorbel
