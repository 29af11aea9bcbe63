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
    wchar_t unique[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, base);
    // The system picks a name no other file has, and makes the file: it
    // gives way to a directory of that name.
    GetTempFileNameW(base, L"qrb", 0, unique);
    DeleteFileW(unique);
    path_ = std::filesystem::path(std::wstring(unique) + leaf);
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
  std::filesystem::path path_;
};

}  // namespace quorbel::testing
