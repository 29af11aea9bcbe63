// Owners for the window system's handles the window creates: each deletes
// its handle exactly once, when the owner goes or is given a new one.
#pragma once

#include <windows.h>

#include <utility>

namespace quorbel {

template <typename Handle, BOOL(WINAPI* Release)(Handle)>
class UniqueGdi {
 public:
  UniqueGdi() = default;
  explicit UniqueGdi(Handle handle) : handle_(handle) {}
  ~UniqueGdi() { reset(); }
  UniqueGdi(UniqueGdi&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UniqueGdi& operator=(UniqueGdi&& other) noexcept {
    if (this != &other) reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  UniqueGdi(const UniqueGdi&) = delete;
  UniqueGdi& operator=(const UniqueGdi&) = delete;

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void reset(Handle handle = nullptr) {
    if (handle_ != nullptr) Release(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = nullptr;
};

inline BOOL WINAPI DeleteFontObject(HFONT font) {
  return DeleteObject(font);
}

// A font must no longer be selected anywhere when its owner lets go: give
// the control its successor first, then reset the owner.
using FontOwner = UniqueGdi<HFONT, DeleteFontObject>;
using MenuOwner = UniqueGdi<HMENU, DestroyMenu>;

}  // namespace quorbel
