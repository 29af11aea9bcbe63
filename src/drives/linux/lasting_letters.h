// Letters that last: D: to Z: go to drives as Windows gives them to volumes.
// A drive keeps the letter it was first given for as long as it is
// remembered; a drive seen for the first time takes the first letter that no
// drive, there or away, holds; a drive that comes back has its old letter
// again. When every letter from D: to Z: is held, the drive away longest
// gives its letter up to the new one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drives/letter_memory.h"
#include "drives/linux/drive_letters.h"

namespace quorbel {

// What giving out the letters of one picture asks of the memory.
struct LetterChanges {
  // Lines to keep: new letters, drives found gone (stamped with the time),
  // drives back (their stamp gone), letters taken over from a drive away.
  std::vector<RememberedLetter> keep;
  // Remembered lines ignored, and why.
  std::vector<LineComplaint> complaints;
};

// The drive a remembered line names, as the system reads the path: a
// slash at its end, or two in a row, name the same mount as without.
std::string NormalisedDrivePath(const std::string& drive);

// The picture's A:, B: and C: stay as the fixed rules gave them; the other
// drives, in the order the rules list them, get D: to Z: by the remembered
// lines (in the memory's order: the first of a letter or a drive counts).
// now is the time in seconds since 1970 (UTC), for drives found gone.
LinuxDriveLetters GiveLastingLetters(const DrivePicture& picture,
                                     const std::vector<RememberedLetter>& remembered,
                                     std::int64_t now, LetterChanges& changes);

}  // namespace quorbel
