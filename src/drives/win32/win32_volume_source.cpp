/*
 * Lists the mount paths of each volume Windows reports, and measures given folders on threads of
 * their own under one shared deadline. The folder name and the answer live in a heap block owned
 * jointly by the caller and the thread, so the caller can stop waiting while a thread is still
 * inside a system call. The caller copies an answer only once its thread has ended. The volume
 * calls and the free-space query are looked up in the system library at run time, and a failed
 * lookup becomes an empty list or a reason text.
 */
#include "drives/win32/win32_volume_source.h"

#include <windows.h>

#include "platform/win32/ansi_text.h"
#include "platform/win32/library_guard.h"
#include "platform/win32/system_error_text.h"

namespace quorbel {
namespace {

using FindFirstVolumeFn = HANDLE(WINAPI*)(LPWSTR, DWORD);
using FindNextVolumeFn = BOOL(WINAPI*)(HANDLE, LPWSTR, DWORD);
using FindVolumeCloseFn = BOOL(WINAPI*)(HANDLE);
using PathNamesFn = BOOL(WINAPI*)(LPCWSTR, LPWCH, DWORD, PDWORD);
using FreeSpaceFn = BOOL(WINAPI*)(LPCWSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);

// Gives null when the library lacks the name, so callers test the result before calling it.
template <typename Fn>
Fn Entry(const LibraryGuard& library, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(library.get(), name)));
}

// The mount paths of one volume: a list of strings, each ended by a NUL,
// the list by another.
std::vector<std::string> PathsOf(PathNamesFn path_names, const wchar_t* volume) {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  DWORD needed = 0;
  while (!path_names(volume, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
    // Only a buffer that proved too small is worth another try, and only if the size asked for is
    // larger than the present one; so each round grows the buffer and the loop must end.
    if (GetLastError() != ERROR_MORE_DATA || needed <= buffer.size()) return {};
    buffer.assign(needed, L'\0');
  }
  std::vector<std::string> paths;
  // For "C:\", NUL, "D:\", NUL, NUL the step is 3 + 1 characters each time, and the empty string
  // at the end stops the walk. A volume mounted nowhere gives an empty list.
  for (const wchar_t* path = buffer.c_str(); *path != L'\0'; path += wcslen(path) + 1) {
    paths.push_back(WideToUtf8(path));
  }
  return paths;
}

// One folder's measuring, shared by its thread and the caller as the letter
// workers share theirs: whoever lets go last frees it.
struct Measuring {
  std::wstring folder;
  VolumeAnswer answer;
  // Set to two before the thread exists, so neither side can free the block while the other still
  // needs it.
  LONG references = 2;
};

void Release(Measuring* measuring) {
  if (InterlockedDecrement(&measuring->references) == 0) delete measuring;
}

DWORD WINAPI Measure(void* parameter) {
  auto* measuring = static_cast<Measuring*>(parameter);
  VolumeAnswer& answer = measuring->answer;
  answer.type = static_cast<DriveTypeCode>(GetDriveTypeW(measuring->folder.c_str()));
  const LibraryGuard kernel("KERNEL32.DLL");
  const auto free_space = kernel ? Entry<FreeSpaceFn>(kernel, "GetDiskFreeSpaceExW") : nullptr;
  ULARGE_INTEGER available{};
  ULARGE_INTEGER total{};
  ULARGE_INTEGER total_free{};
  if (free_space != nullptr &&
      free_space(measuring->folder.c_str(), &available, &total, &total_free)) {
    answer.measured = true;
    answer.space.total_bytes = total.QuadPart;
    answer.space.available_bytes = available.QuadPart;
    answer.space.free_bytes = total_free.QuadPart;
  } else {
    // The error code is read straight after the failed query, before another system call can
    // replace it.
    answer.reason =
        SystemErrorText(free_space != nullptr ? GetLastError() : ERROR_CALL_NOT_IMPLEMENTED);
  }
  answer.answered = true;
  // Must come last: this may free the block, and answer refers into it.
  Release(measuring);
  return 0;
}

constexpr SIZE_T kMeasuringStackBytes = 64 * 1024;

}  // namespace

std::vector<std::vector<std::string>> Win32VolumeSource::VolumeMountPaths() {
  const LibraryGuard kernel("KERNEL32.DLL");
  if (!kernel) return {};
  const auto first = Entry<FindFirstVolumeFn>(kernel, "FindFirstVolumeW");
  const auto next = Entry<FindNextVolumeFn>(kernel, "FindNextVolumeW");
  const auto close = Entry<FindVolumeCloseFn>(kernel, "FindVolumeClose");
  const auto path_names = Entry<PathNamesFn>(kernel, "GetVolumePathNamesForVolumeNameW");
  if (first == nullptr || next == nullptr || close == nullptr || path_names == nullptr) return {};

  std::vector<std::vector<std::string>> volumes;
  wchar_t name[MAX_PATH + 1] = {};
  const HANDLE search = first(name, MAX_PATH + 1);
  if (search == INVALID_HANDLE_VALUE) return {};
  // The first call has already filled in a name, so it is handled before the next one is asked
  // for. A volume whose paths cannot be had still adds an empty list.
  do {
    volumes.push_back(PathsOf(path_names, name));
  } while (next(search, name, MAX_PATH + 1));
  close(search);
  return volumes;
}

std::vector<VolumeAnswer> Win32VolumeSource::MeasureFolders(const std::vector<std::string>& folders,
                                                            int deadline_ms) {
  std::vector<Measuring*> started(folders.size(), nullptr);
  std::vector<HANDLE> threads(folders.size(), nullptr);
  for (std::size_t i = 0; i < folders.size(); ++i) {
    auto* measuring = new Measuring{Utf8ToWide(folders[i]), {}};
    threads[i] = CreateThread(nullptr, kMeasuringStackBytes, Measure, measuring,
                              STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (threads[i] == nullptr) {
      // No thread ever took its reference, so the block is deleted outright; Release would only
      // bring the count down to 1.
      delete measuring;
      continue;
    }
    started[i] = measuring;
  }
  // One clock for all folders: with a deadline of 5000 ms and 1200 spent on earlier ones, the next
  // wait lasts at most 3800. Once the time is used up the wait is 0, which still collects threads
  // that have already ended.
  const DWORD start = GetTickCount();
  std::vector<VolumeAnswer> answers(folders.size());
  for (std::size_t i = 0; i < folders.size(); ++i) {
    if (started[i] == nullptr) {
      // A thread that could not be started counts as an answer with a reason, unlike a timeout,
      // which leaves the default answer.
      answers[i].answered = true;
      answers[i].reason = SystemErrorText(ERROR_NOT_ENOUGH_MEMORY);
      continue;
    }
    const DWORD spent = GetTickCount() - start;
    const DWORD budget = static_cast<DWORD>(deadline_ms);
    if (WaitForSingleObject(threads[i], spent < budget ? budget - spent : 0) == WAIT_OBJECT_0) {
      answers[i] = started[i]->answer;  // the thread has ended: all of it is there
    }
    // Closing the handle does not stop the thread; one still running keeps its own reference and
    // frees the block when it is done.
    CloseHandle(threads[i]);
    Release(started[i]);
  }
  return answers;
}

}  // namespace quorbel
