#include "settings/win32/file_turn.h"

#include <cstdint>
#include <cwchar>

#include "platform/win32/ansi_text.h"

namespace quorbel {
namespace {

// One name per file whatever its case or separators, short enough for any
// path: the path folded to upper case, hashed.
std::wstring MutexName(const std::string& path, const wchar_t* scope) {
  std::wstring wide = Utf8ToWide(path);
  if (!wide.empty()) CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  std::uint64_t hash = 14695981039346656037ULL;
  for (wchar_t c : wide) {
    if (c == L'/') c = L'\\';
    hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ULL;
  }
  wchar_t name[80];
  std::swprintf(name, sizeof name / sizeof name[0], L"%lsQuorbel-file-%016llx", scope,
                static_cast<unsigned long long>(hash));
  return name;
}

}  // namespace

FileTurn::FileTurn(const std::string& path, DWORD patience_ms) {
  // Global, so that a scheduled run in another session waits too; a system
  // that refuses global names still has the session's.
  mutex_ = CreateMutexW(nullptr, FALSE, MutexName(path, L"Global\\").c_str());
  if (mutex_ == nullptr) mutex_ = CreateMutexW(nullptr, FALSE, MutexName(path, L"Local\\").c_str());
  if (mutex_ == nullptr) return;
  switch (WaitForSingleObject(mutex_, patience_ms)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:  // its holder ended without letting go: the file is as it left it
      owned_ = true;
      break;
    case WAIT_TIMEOUT:
      acquired_ = false;
      break;
    default:
      break;
  }
}

FileTurn::~FileTurn() {
  if (owned_) ReleaseMutex(mutex_);
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

}  // namespace quorbel
