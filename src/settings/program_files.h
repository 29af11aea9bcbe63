// Where QUORBEL.INI and QUORBEL.LOG live, and how a file is replaced whole.
#pragma once

#include <string>
#include <string_view>

namespace quorbel {

struct ProgramFiles {
  std::string settings_path;
  std::string log_path;
};

// Both files beside the program. On Linux, when the program's directory
// cannot be written, both move to the user's configuration directory.
ProgramFiles LocateProgramFiles();

enum class ReplaceResult { kOk, kCannotCreate, kWriteFailed };

// Replaces the file's contents atomically: a temporary file beside it, then
// a rename over it, so a failure leaves the old file as it was.
ReplaceResult ReplaceFileContents(const std::string& path, std::string_view bytes);

}  // namespace quorbel
