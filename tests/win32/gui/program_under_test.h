// A copy of quorbel.exe in a directory of the test's own, started as a
// separate process.
#pragma once

#include <windows.h>

#include <string>

namespace quorbel::gui {

class ProgramUnderTest {
 public:
  // Copies the program into directory (created if need be).
  ProgramUnderTest(const std::wstring& program, const std::wstring& directory);
  ~ProgramUnderTest();
  ProgramUnderTest(const ProgramUnderTest&) = delete;
  ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

  bool copied() const { return copied_; }
  std::wstring File(const wchar_t* name) const { return directory_ + L"\\" + name; }
  void WriteSetting(const wchar_t* section, const wchar_t* key, const wchar_t* value) const;
  std::wstring ReadSetting(const wchar_t* section, const wchar_t* key) const;

  bool Start(const std::wstring& arguments);
  DWORD process_id() const { return process_.dwProcessId; }
  // Waits (bounded) for the end; false when it did not end.
  bool WaitForExit(DWORD milliseconds, DWORD& exit_code) const;

 private:
  std::wstring directory_;
  bool copied_ = false;
  PROCESS_INFORMATION process_{};
};

}  // namespace quorbel::gui
