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
// a rename over it, so a failure leaves the old file as it was. A file that
// is there but may not be written (read-only, a directory) is left alone:
// kCannotCreate, as creating it anew would fail. On Linux a symbolic link
// is followed and the file it names replaced (created, when the link
// dangles), and a FIFO or device at the end gets the bytes written into it.
// On a failure, reason (when given) receives the system's own words for it
// ("No space left on device", "Access is denied"), for the message.
ReplaceResult ReplaceFileContents(const std::string& path, std::string_view bytes,
                                  std::string* reason = nullptr);

}  // namespace quorbel
