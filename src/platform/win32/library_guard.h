// Owns one reference to a loaded module and gives it back on every path out.
#pragma once

#include <windows.h>

namespace quorbel {

class LibraryGuard {
 public:
  explicit LibraryGuard(const char* name) : module_(LoadLibraryA(name)) {}
  ~LibraryGuard() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  LibraryGuard(const LibraryGuard&) = delete;
  LibraryGuard& operator=(const LibraryGuard&) = delete;

  HMODULE get() const { return module_; }
  explicit operator bool() const { return module_ != nullptr; }

 private:
  HMODULE module_;
};

}  // namespace quorbel
