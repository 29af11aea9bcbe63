// QUORBEL.INI and QUORBEL.LOG beside the program, and whole-file replacement.
// The paths handed to the rest of the program are UTF-8, converted from the
// ANSI path Windows gives, so that messages built from them show the same
// characters the user sees in Explorer.
#include <windows.h>

#include <array>
#include <vector>

#include "platform/win32/ansi_text.h"
#include "platform/win32/file_handle.h"
#include "settings/program_files.h"
#include "settings/settings.h"
#include "settings/win32/refused_writes.h"

namespace quorbel {
namespace {

std::string ModulePathAnsi() {
  // Paths can be longer than MAX_PATH; grow until the name fits.
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return std::string(buffer.data(), length);
    if (buffer.size() >= 32768) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

// The directory with its trailing separator. Searching the UTF-8 form is safe
// where the ANSI form is not: in Shift-JIS a backslash byte can be the second
// half of a character.
std::string DirectoryOf(const std::string& utf8_path) {
  const std::size_t cut = utf8_path.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : utf8_path.substr(0, cut + 1);
}

void RemoveFile(const std::string& ansi_path) {
  DeleteFileA(ansi_path.c_str());
}

}  // namespace

ProgramFiles LocateProgramFiles() {
  const std::string directory = DirectoryOf(AnsiToUtf8(ModulePathAnsi()));
  return {directory + kSettingsFileName, directory + kLogFileName};
}

ReplaceResult ReplaceFileContents(const std::string& path, std::string_view bytes) {
  const std::string target = Utf8ToAnsi(path);
  std::string directory = Utf8ToAnsi(DirectoryOf(path));
  if (directory.empty()) directory = ".";
  if (ExistingFileRefusesWrites(target)) return ReplaceResult::kCannotCreate;

  std::array<char, MAX_PATH> temp_name{};
  if (GetTempFileNameA(directory.c_str(), "qrb", 0, temp_name.data()) == 0) {
    return ReplaceResult::kCannotCreate;
  }
  const std::string temp(temp_name.data());

  FileHandle file(CreateFileA(temp.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    RemoveFile(temp);
    return ReplaceResult::kCannotCreate;
  }
  DWORD written = 0;
  const bool wrote =
      bytes.empty() ||
      (WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
       written == bytes.size());
  if (!wrote || !FlushFileBuffers(file.get()) || !file.Close()) {
    file.Close();
    RemoveFile(temp);
    return ReplaceResult::kWriteFailed;
  }
  if (!MoveFileExA(temp.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    RemoveFile(temp);
    return ReplaceResult::kCannotCreate;
  }
  return ReplaceResult::kOk;
}

}  // namespace quorbel
