#include "drives/linux/lasting_letters.h"

#include <array>
#include <optional>
#include <set>
#include <string>

namespace quorbel {
namespace {

struct Held {
  bool held = false;
  std::string drive;
  std::optional<std::int64_t> absent_since;
  bool present = false;  // a drive of this picture has the letter
};

// The valid remembered lines by letter; each one ignored is said.
std::array<Held, DriveCount> ValidLines(const std::vector<RememberedLetter>& remembered,
                                        std::vector<LineComplaint>& complaints) {
  std::array<Held, DriveCount> held{};
  std::set<std::string> drives;
  for (const RememberedLetter& line : remembered) {
    const std::string drive = NormalisedDrivePath(line.drive);
    if (line.letter < 'A' || line.letter > 'Z') continue;
    const auto index = static_cast<std::size_t>(line.letter - 'A');
    if (line.letter == kRootLetter) {
      complaints.push_back(
          {line, kRootLetter + std::string(": is always the filesystem mounted at /; line ignored")});
    } else if (index < kFixedLetterCount) {
      complaints.push_back(
          {line, line.letter + std::string(": is kept for a floppy drive; line ignored")});
    } else if (drive == "/") {
      complaints.push_back({line, "/ is always " + std::string(1, kRootLetter) + ":; line ignored"});
    } else if (held[index].held) {
      complaints.push_back(
          {line, line.letter +
                     std::string(": is named twice; the first line counts, this one is ignored")});
    } else if (drives.contains(drive)) {
      complaints.push_back(
          {line, drive + " already has a letter on an earlier line; line ignored"});
    } else {
      held[index] = {true, drive, line.absent_since, false};
      drives.insert(drive);
    }
  }
  return held;
}

// The letter that a drive never seen before takes, when there is one: the
// first free one, else the one of the drive away longest.
std::optional<std::size_t> LetterForNewDrive(const std::array<Held, DriveCount>& held,
                                             std::int64_t now) {
  for (std::size_t index = kFixedLetterCount; index < DriveCount; ++index) {
    if (!held[index].held) return index;
  }
  std::optional<std::size_t> longest;
  std::int64_t since = 0;
  for (std::size_t index = kFixedLetterCount; index < DriveCount; ++index) {
    if (held[index].present) continue;
    // A drive away with no stamp yet has only just been found gone.
    const std::int64_t gone = held[index].absent_since.value_or(now);
    if (!longest || gone < since) {
      longest = index;
      since = gone;
    }
  }
  return longest;
}

}  // namespace

std::string NormalisedDrivePath(const std::string& drive) {
  std::string path;
  for (const char c : drive) {
    if (c == '/' && path.ends_with('/')) continue;
    path.push_back(c);
  }
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

LinuxDriveLetters GiveLastingLetters(const DrivePicture& picture,
                                     const std::vector<RememberedLetter>& remembered,
                                     std::int64_t now, LetterChanges& changes) {
  LinuxDriveLetters letters{};
  for (std::size_t index = 0; index < kFixedLetterCount; ++index)
    letters[index] = picture.fixed[index];
  std::array<Held, DriveCount> held = ValidLines(remembered, changes.complaints);

  // Drives remembered keep their letters, wherever the rules list them now.
  std::vector<const LinuxDrive*> new_drives;
  for (const LinuxDrive& drive : picture.others) {
    bool found = false;
    for (std::size_t index = kFixedLetterCount; index < DriveCount && !found; ++index) {
      if (!held[index].held || held[index].drive != drive.name) continue;
      found = true;
      // Two drives of one name (mounts side by side on one point) cannot
      // both be remembered: the first listed has the letter.
      if (held[index].present) break;
      letters[index] = drive;
      held[index].present = true;
    }
    if (!found) new_drives.push_back(&drive);
  }

  // Drives seen for the first time, in the rules' order.
  std::set<std::string> named;
  for (const LinuxDrive* drive : new_drives) {
    if (!named.insert(drive->name).second) continue;
    const std::optional<std::size_t> index = LetterForNewDrive(held, now);
    if (!index) break;  // every letter names a drive that is there
    letters[*index] = *drive;
    held[*index] = {true, drive->name, std::nullopt, true};
    changes.keep.push_back({static_cast<char>('A' + *index), drive->name, std::nullopt});
  }

  // Stamps: a drive gone since the last picture gets one, a drive back loses
  // its own.
  for (std::size_t index = kFixedLetterCount; index < DriveCount; ++index) {
    Held& line = held[index];
    if (!line.held) continue;
    const bool stamped = line.absent_since.has_value();
    if (line.present == stamped) {
      line.absent_since = line.present ? std::nullopt : std::optional<std::int64_t>(now);
      changes.keep.push_back({static_cast<char>('A' + index), line.drive, line.absent_since});
    }
  }
  return letters;
}

}  // namespace quorbel
