/*
 * Copies a program into a directory, runs the copy there as a child process, and reads and writes
 * an INI file beside it. Construction makes the copy that Start launches, and the process handles
 * Start stores then serve both WaitForExit and the destructor.
 */
#include "program_under_test.h"

#include <vector>

namespace quorbel::gui {

ProgramUnderTest::ProgramUnderTest(const std::wstring& program, const std::wstring& directory)
    : directory_(directory) {
  // An existing directory makes this call fail harmlessly. A directory that could not be created
  // makes the copy fail, which copied() reports.
  CreateDirectoryW(directory.c_str(), nullptr);
  copied_ = CopyFileW(program.c_str(), File(L"quorbel.exe").c_str(), FALSE) != FALSE;
}

ProgramUnderTest::~ProgramUnderTest() {
  if (process_.hProcess != nullptr) {
    // A test that failed half way leaves no program behind.
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 1);
    }
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }
}

void ProgramUnderTest::WriteSetting(const wchar_t* section, const wchar_t* key,
                                    const wchar_t* value) const {
  WritePrivateProfileStringW(section, key, value, File(L"QUORBEL.INI").c_str());
}

std::wstring ProgramUnderTest::ReadSetting(const wchar_t* section, const wchar_t* key) const {
  wchar_t value[256] = {};
  // An absent key reads as <missing>, distinct from an empty value; values are cut at 255
  // characters.
  GetPrivateProfileStringW(section, key, L"<missing>", value, 256, File(L"QUORBEL.INI").c_str());
  return value;
}

bool ProgramUnderTest::Start(const std::wstring& arguments) {
  std::wstring command = L"\"" + File(L"quorbel.exe") + L"\" " + arguments;
  // CreateProcessW may write to its command line, so it gets a mutable, terminated buffer.
  std::vector<wchar_t> line(command.begin(), command.end());
  line.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  return CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        directory_.c_str(), &startup, &process_) != FALSE;
}

bool ProgramUnderTest::WaitForExit(DWORD milliseconds, DWORD& exit_code) const {
  // On a timeout exit_code keeps the caller's value.
  if (WaitForSingleObject(process_.hProcess, milliseconds) != WAIT_OBJECT_0) return false;
  GetExitCodeProcess(process_.hProcess, &exit_code);
  return true;
}

}  // namespace quorbel::gui
