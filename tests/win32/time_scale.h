// The Windows tests' waits are bounds on how long something may take, not
// measurements. Where everything runs several times slower (the emulated
// 32-bit test machine sets QUORBEL_TIME_SCALE, as it does for ctest's time
// limits), they grow alike; elsewhere they stay as written.
#pragma once

#include <windows.h>

#include <cwchar>

namespace quorbel::testing {

inline DWORD WaitBound(DWORD milliseconds) {
  static const DWORD scale = [] {
    wchar_t text[8] = {};
    const DWORD length = GetEnvironmentVariableW(L"QUORBEL_TIME_SCALE", text, 8);
    const unsigned long value = length > 0 && length < 8 ? std::wcstoul(text, nullptr, 10) : 0;
    return value >= 1 && value <= 100 ? static_cast<DWORD>(value) : DWORD{1};
  }();
  return milliseconds * scale;
}

}  // namespace quorbel::testing
