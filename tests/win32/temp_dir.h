// A directory of its own for each test, removed with everything in it.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace quorbel::testing {

class TempDir {
 public:
  explicit TempDir(const std::wstring& leaf = L"") {
    wchar_t base[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, base);
    path_ = std::filesystem::path(base) /
            (L"quorbel-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++counter_) + leaf);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

}  // namespace quorbel::testing
