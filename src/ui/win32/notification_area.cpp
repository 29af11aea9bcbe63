#include "ui/win32/notification_area.h"

#include <shellapi.h>

#include <algorithm>
#include <string>

#include "platform/win32/ansi_text.h"

namespace quorbel {
namespace {

constexpr UINT kIconId = 1;
constexpr UINT kIconMessage = WM_APP + 1;
// The form with a balloon that every Windows since 2000 takes; a larger one
// is refused by the older ones.
constexpr DWORD kIconDataSize = NOTIFYICONDATAW_V2_SIZE;

template <std::size_t N>
void CopyText(wchar_t (&field)[N], const std::string& utf8) {
  const std::wstring wide = Utf8ToWide(utf8);
  const std::size_t length = std::min(wide.size(), N - 1);
  std::copy_n(wide.data(), length, field);
  field[length] = L'\0';
}

bool BalloonGone(const MSG& message) {
  if (message.message != kIconMessage) return false;
  const auto event = static_cast<UINT>(LOWORD(message.lParam));
  return event == NIN_BALLOONTIMEOUT || event == NIN_BALLOONUSERCLICK || event == NIN_BALLOONHIDE;
}

}  // namespace

NotificationAreaNotifier::~NotificationAreaNotifier() {
  if (added_) {
    NOTIFYICONDATAW data{};
    data.cbSize = kIconDataSize;
    data.hWnd = window_;
    data.uID = kIconId;
    Shell_NotifyIconW(NIM_DELETE, &data);
  }
  if (window_ != nullptr) DestroyWindow(window_);
}

bool NotificationAreaNotifier::Show(const DesktopNotice& notice) {
  if (window_ == nullptr) {
    // A message-only window of a system class: it only hears the icon.
    window_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance_,
                              nullptr);
    if (window_ == nullptr) return false;
  }
  if (icon_ == nullptr) icon_ = LoadIconW(instance_, MAKEINTRESOURCEW(1));
  if (icon_ == nullptr) icon_ = LoadIconW(nullptr, IDI_APPLICATION);
  NOTIFYICONDATAW data{};
  data.cbSize = kIconDataSize;
  data.hWnd = window_;
  data.uID = kIconId;
  data.uFlags = NIF_ICON | NIF_TIP | NIF_INFO | NIF_MESSAGE;
  data.uCallbackMessage = kIconMessage;
  data.hIcon = icon_;
  CopyText(data.szTip, "Quorbel");
  CopyText(data.szInfoTitle, notice.summary);
  CopyText(data.szInfo, notice.body);
  data.dwInfoFlags = notice.state == DriveState::kCritical ? NIIF_ERROR : NIIF_WARNING;
  // A second drive's notice takes the first one's place on the same icon.
  const BOOL shown = Shell_NotifyIconW(added_ ? NIM_MODIFY : NIM_ADD, &data);
  if (shown) added_ = true;
  return shown != FALSE;
}

void NotificationAreaNotifier::Linger(DWORD limit_ms) {
  if (!added_) return;
  // GetTickCount wraps every 49 days; the time gone by is right across it.
  const DWORD start = GetTickCount();
  for (DWORD gone = 0; gone < limit_ms; gone = GetTickCount() - start) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, limit_ms - gone, QS_ALLINPUT);
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (BalloonGone(message)) return;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

}  // namespace quorbel
