// The drives as the Linux program measures them, with a window or without:
// the letters kept in the settings file, the source over the mount table and
// the letter workers with the user's drive locks. Both entry points build
// this and nothing else of the drives.
#pragma once

#include <string>

#include "drives/linux/linux_drive_source.h"
#include "drives/linux/linux_letter_workers.h"
#include "settings/program_files.h"
#include "settings/remembered_letters.h"

namespace quorbel {

class LinuxDriveStack {
 public:
  // The letters are read from and written to the settings file at
  // settings_path; what is wrong with its [Letters] lines goes to standard
  // error, once per change of them where notes keeps what was said (the
  // window, which lives on, says each once in its life).
  explicit LinuxDriveStack(const std::string& settings_path, SaidNotes* notes = nullptr);
  LinuxDriveStack(const LinuxDriveStack&) = delete;
  LinuxDriveStack& operator=(const LinuxDriveStack&) = delete;

  LetterWorkers& workers() { return workers_; }
  // The system's file calls, carrying the letters a failed write left
  // unsaved to the settings' write at close, whose failure is reported.
  const FileAccess& access() const { return access_; }

 private:
  SettingsLetterMemory letters_;
  FileAccess access_;
  LinuxDriveSource source_;
  LinuxLetterWorkers workers_;
};

}  // namespace quorbel
