// QUORBEL.INI and QUORBEL.LOG beside the program, and whole-file replacement.
// The paths handed to the rest of the program are UTF-8, converted from the
// UTF-16 path Windows gives, and go back to the wide calls: a folder named in
// a script the ANSI code page lacks (Japanese on an English system) works,
// and messages show the characters the user sees in Explorer.
#include <windows.h>

#include <array>
#include <vector>

#include "platform/win32/ansi_text.h"
#include "platform/win32/file_handle.h"
#include "platform/win32/system_error_text.h"
#include "settings/program_files.h"
#include "settings/settings.h"
#include "settings/win32/file_turn.h"
#include "settings/win32/refused_writes.h"

namespace quorbel {
namespace {

std::wstring ModulePath() {
  // Paths can be longer than MAX_PATH; grow until the name fits.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    if (buffer.size() >= 32768) return std::wstring(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

// The directory with its trailing separator. Searching the UTF-8 form is safe:
// no byte of a longer character is a separator.
std::string DirectoryOf(const std::string& utf8_path) {
  const std::size_t cut = utf8_path.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : utf8_path.substr(0, cut + 1);
}

void RemoveFile(const std::wstring& path) {
  DeleteFileW(path.c_str());
}

}  // namespace

ProgramFiles LocateProgramFiles() {
  const std::string directory = DirectoryOf(WideToUtf8(ModulePath()));
  return {directory + kSettingsFileName, directory + kLogFileName};
}

ReplaceResult ReplaceFileContents(const std::string& path, std::string_view bytes,
                                  std::string* reason) {
  // Hands the failure's reason to whoever asked for it.
  const auto failed = [reason](ReplaceResult result, DWORD error) {
    if (reason != nullptr) *reason = SystemErrorText(error);
    return result;
  };
  const std::wstring target = Utf8ToWide(path);
  std::wstring directory = Utf8ToWide(DirectoryOf(path));
  if (directory.empty()) directory = L".";
  // Another run replacing the same file meanwhile would have it open.
  const FileTurn turn(path);
  if (!turn.acquired()) return failed(ReplaceResult::kCannotCreate, ERROR_TIMEOUT);
  if (unsigned long refused = 0; ExistingFileRefusesWrites(path, &refused)) {
    return failed(ReplaceResult::kCannotCreate, refused);
  }

  std::array<wchar_t, MAX_PATH> temp_name{};
  if (GetTempFileNameW(directory.c_str(), L"qrb", 0, temp_name.data()) == 0) {
    return failed(ReplaceResult::kCannotCreate, GetLastError());
  }
  const std::wstring temp(temp_name.data());

  FileHandle file(CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    RemoveFile(temp);
    return failed(ReplaceResult::kCannotCreate, error);
  }
  DWORD written = 0;
  const bool wrote =
      bytes.empty() ||
      (WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
       written == bytes.size());
  if (!wrote || !FlushFileBuffers(file.get()) || !file.Close()) {
    // A short write without an error is a full disk.
    const DWORD error = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_DISK_FULL;
    file.Close();
    RemoveFile(temp);
    return failed(ReplaceResult::kWriteFailed, error);
  }
  if (!MoveFileExW(temp.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    RemoveFile(temp);
    return failed(ReplaceResult::kCannotCreate, error);
  }
  return ReplaceResult::kOk;
}

}  // namespace quorbel
