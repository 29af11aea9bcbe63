// The drive letters a Linux machine keeps, in the settings file: a
// [Letters] section of one line per letter, written as each drive first gets
// its letter and read at every scan.
//
//   [Letters]
//   D=/home
//   F=/mnt/backup
//   G=/media/ann/STICK (absent since 2025-06-01 14:03:27 UTC)
//   H=/dev/disk/by-id/usb-Generic_SD_MMC_20120501030900000-0:0
//
// A person pins a letter by writing its line; the date says since when a
// drive has been away, and the drive away longest gives up its letter first
// when every letter is held.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "drives/letter_memory.h"
#include "settings/profile.h"
#include "settings/program_files.h"

namespace quorbel {

inline constexpr char kLettersSection[] = "Letters";

// The value of a line: the drive, and the date it went away when it has. A
// name that would not read back as it is (one with a line end, or one that
// ends as the date does) is written escaped: a backslash first, then the
// name with a backslash and three octal digits for each byte that would be
// lost, as the mount table writes them ("\\/mnt/two\\012lines").
std::string FormatLetterValue(const RememberedLetter& line);
// One line of the section; nothing, with why in why, when it names no letter
// (the key is not one letter A to Z, in either case) or no drive (the value
// does not start with "/", its escapes or its date cannot be read).
std::optional<RememberedLetter> ParseLetterLine(std::string_view key, std::string_view value,
                                                std::string& why);

// Where a memory keeps, between runs, what it has said of its file, so that
// a refused line is said once after each change of the [Letters] lines and
// not at every run.
class SaidNotes {
 public:
  virtual ~SaidNotes() = default;
  // True when text was said before of the lines in the state named; else
  // it is noted as said now.
  virtual bool SaidBefore(const std::string& state, const std::string& text) = 0;
};

class SettingsLetterMemory : public LetterMemory {
 public:
  // Where the memory says what it ignores: one line of text each.
  using Say = std::function<void(const std::string& text)>;

  // Without notes, each text is said once for as long as the memory lives.
  SettingsLetterMemory(std::unique_ptr<Profile> profile, Say say, SaidNotes* notes = nullptr);

  std::vector<RememberedLetter> Recall() override;
  // Lines the file refuses (read-only, protected, no room) stay with this
  // memory, recalled for the run, and are tried again at the next Keep and
  // with the settings at close (see Carrying).
  void Keep(const std::vector<RememberedLetter>& lines) override;
  // Under the settings file's lock, against its [Letters] as they are then.
  std::vector<RememberedLetter> Revise(const Decide& decide) override;
  // Says "<file>: [Letters] <line as written>: <why>", once per text.
  void Complain(const LineComplaint& complaint) override;

  // The same access, whose profile of this memory's file also writes, with
  // the settings, the lines a failed write left with this memory: so that a
  // run whose letters could not be kept says so, with the system's reason,
  // as it does for the settings. A line the file gave meanwhile to another
  // drive stays as the file has it. The memory must outlive what this
  // gives.
  FileAccess Carrying(FileAccess access);

 private:
  class CarryingProfile;

  std::vector<RememberedLetter> Parse(const SectionLines& held);
  // Says "<file>: [Letters] <text>", once per text.
  void SayOnce(const std::string& text);
  // The lines not yet written, with lines: what the next write must hold.
  std::vector<RememberedLetter> Pending(const std::vector<RememberedLetter>& lines) const;

  std::unique_ptr<Profile> profile_;
  Say say_;
  std::set<std::string> said_;
  SaidNotes* notes_;
  std::string state_;  // the [Letters] lines last read, for the notes
  // The lines of the last reading with their text as the file holds it:
  // a line is quoted to the user as they wrote it.
  std::vector<std::pair<RememberedLetter, std::string>> written_;
  std::vector<RememberedLetter> unsaved_;  // not written yet: for this run until they are
};

}  // namespace quorbel
