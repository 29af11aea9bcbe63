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
#include <vector>

#include "drives/letter_memory.h"
#include "settings/profile.h"

namespace quorbel {

inline constexpr char kLettersSection[] = "Letters";

// The value of a line: the drive, and the date it went away when it has.
std::string FormatLetterValue(const RememberedLetter& line);
// One line of the section; nothing, with why in why, when it names no letter
// (the key is not one letter A to Z, in either case) or no drive (the value
// does not start with "/", or its date cannot be read).
std::optional<RememberedLetter> ParseLetterLine(std::string_view key, std::string_view value,
                                                std::string& why);

class SettingsLetterMemory : public LetterMemory {
 public:
  // Where the memory says what it ignores: one line of text each.
  using Say = std::function<void(const std::string& text)>;

  SettingsLetterMemory(std::unique_ptr<Profile> profile, Say say);

  std::vector<RememberedLetter> Recall() override;
  // Lines the file refuses (read-only, protected, no room) or cannot hold (a
  // drive whose name runs over a line's end) stay with this memory and are
  // tried again at the next Keep.
  void Keep(const std::vector<RememberedLetter>& lines) override;
  // Says "<file>: [Letters] <text>", once per text.
  void Complain(const std::string& text) override;

 private:
  std::unique_ptr<Profile> profile_;
  Say say_;
  std::set<std::string> said_;
  std::vector<RememberedLetter> unsaved_;  // remembered for this run only
};

}  // namespace quorbel
