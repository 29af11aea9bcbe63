// What the program has told the user of a settings file's [Letters] lines,
// kept between runs in the user's state directory, so that a scheduled run
// says a refused line once after each change of those lines, not in every
// mail cron sends.
#pragma once

#include <string>

#include "settings/remembered_letters.h"

namespace quorbel {

class FileSaidNotes : public SaidNotes {
 public:
  // Notes kept in the file at path: the state they were said of on its
  // first line, then one text a line. Written only when something is said.
  explicit FileSaidNotes(std::string path) : path_(std::move(path)) {}

  bool SaidBefore(const std::string& state, const std::string& text) override;

 private:
  std::string path_;
};

// Where the notes of the settings file at settings_path are kept:
// $XDG_STATE_HOME/quorbel or ~/.local/state/quorbel, one file per settings
// file. Empty when there is no home to keep them in: everything is said.
std::string SaidNotesPath(const std::string& settings_path);

}  // namespace quorbel
