// Runs of the program at once take turns at a file they replace or update:
// Windows refuses to rename over a file another run has open ("Access is
// denied"), and two updates at once lose one. A named mutex per file, not a
// lock on the file itself: a byte-range lock would block the profile calls'
// own writes, and an open handle the rename.
#pragma once

#include <windows.h>

#include <string>

namespace quorbel {

// How long a run waits for another to finish with the file; a holder that
// takes longer is stuck, and a scheduled run must still end.
inline constexpr DWORD kFileTurnPatienceMs = 10000;

class FileTurn {
 public:
  // Waits for the turn at the file at path (UTF-8). Where no mutex can be
  // had there is nothing to wait for, and the turn is taken alone.
  explicit FileTurn(const std::string& path, DWORD patience_ms = kFileTurnPatienceMs);
  ~FileTurn();
  FileTurn(const FileTurn&) = delete;
  FileTurn& operator=(const FileTurn&) = delete;

  // False only when another run kept the file past the patience.
  bool acquired() const { return acquired_; }

 private:
  HANDLE mutex_ = nullptr;
  bool owned_ = false;
  bool acquired_ = true;
};

}  // namespace quorbel
