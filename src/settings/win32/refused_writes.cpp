/*
 * Checks the file's attributes first, then tries opening it for writing, leaving its contents
 * untouched either way.
 */
#include "settings/win32/refused_writes.h"

#include <windows.h>

#include "platform/win32/ansi_text.h"
#include "platform/win32/file_handle.h"

namespace quorbel {

bool ExistingFileRefusesWrites(const std::string& path, unsigned long* error) {
  const std::wstring wide_path = Utf8ToWide(path);
  const DWORD attributes = GetFileAttributesW(wide_path.c_str());
  // Any failure to read the attributes counts as no refusal, not just a missing file.
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    if (error != nullptr) *error = ERROR_ACCESS_DENIED;
    return true;
  }
  // Full sharing lets the probe succeed beside handles that share writing; OPEN_EXISTING neither
  // creates nor truncates.
  const FileHandle probe(CreateFileW(wide_path.c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (probe.valid()) return false;
  if (error != nullptr) *error = GetLastError();
  return true;
}

}  // namespace quorbel
