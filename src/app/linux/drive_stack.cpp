/*
 * Builds the parts in declaration order, which matters: the file access and the source take the
 * letters, the workers take the source.
 */
#include "app/linux/drive_stack.h"

#include "messages/standard_error.h"

namespace quorbel {

LinuxDriveStack::LinuxDriveStack(const std::string& settings_path, SaidNotes* notes)
    : letters_(
          SystemFileAccess().open_profile(settings_path),
          [](const std::string& text) { SayOnStandardError(text); }, notes),
      access_(letters_.Carrying(SystemFileAccess())),
      source_("/", letters_),
      workers_(source_) {}

}  // namespace quorbel
