// Which drive each letter names, kept from one scan and one run to the next
// by a drive source that gives out letters itself (Linux). Windows keeps its
// own letters and has no use for it.
//
// One picture of the drives goes: Recall; the source gives out its letters;
// Keep with the lines that picture changed, when it changed any; Complain
// for each remembered line it ignored. Everything is called from the one
// thread that scans.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorbel {

struct RememberedLetter {
  char letter = 0;  // 'A' to 'Z'
  // What the drive source knows the drive by: for Linux a mount point, or a
  // device's stable name when nothing of it is mounted.
  std::string drive;
  // When a scan first found the drive gone, in seconds since 1970 (UTC);
  // none while the drive is there. Of the drives away, the one gone longest
  // gives up its letter first.
  std::optional<std::int64_t> absent_since;
  friend bool operator==(const RememberedLetter&, const RememberedLetter&) = default;
};

// A remembered line the source ignores, and why.
struct LineComplaint {
  RememberedLetter line;
  std::string why;
  // "F=/mnt/one: why": the line as its letter and drive spell it.
  std::string Text() const { return std::string(1, line.letter) + "=" + line.drive + ": " + why; }
  friend bool operator==(const LineComplaint&, const LineComplaint&) = default;
};

class LetterMemory {
 public:
  virtual ~LetterMemory() = default;

  // Every remembered line in the memory's order, duplicates included, as
  // held now: a line changed from outside since the last call counts. A
  // line that names no letter or no drive is not among them; the memory
  // says so itself.
  virtual std::vector<RememberedLetter> Recall() = 0;
  // Each line replaces the one of its letter, or is added. What cannot be
  // kept for good (a settings file that may not be written) is still
  // recalled for as long as this memory lives.
  virtual void Keep(const std::vector<RememberedLetter>& lines) = 0;
  // A remembered line the source ignores, and why; said once however often
  // the line is met, and as the memory holds it.
  virtual void Complain(const LineComplaint& complaint) = 0;

  // The lines to keep, decided from the lines held.
  using Decide =
      std::function<std::vector<RememberedLetter>(const std::vector<RememberedLetter>& held)>;
  // Recall, decide and Keep as one step: a memory shared with other
  // programs makes them wait meanwhile, so that two of them never give one
  // letter to two drives. decide is called once. Gives back what the memory
  // holds afterwards.
  virtual std::vector<RememberedLetter> Revise(const Decide& decide) {
    std::vector<RememberedLetter> lines = Recall();
    const std::vector<RememberedLetter> keep = decide(lines);
    if (keep.empty()) return lines;
    Keep(keep);
    return Recall();
  }
};

// Each new line replaces the first held line of its letter, or goes last.
inline void ReplaceLetterLines(std::vector<RememberedLetter>& held,
                               const std::vector<RememberedLetter>& lines) {
  for (const RememberedLetter& line : lines) {
    bool replaced = false;
    for (RememberedLetter& old : held) {
      if (old.letter == line.letter) {
        old = line;
        replaced = true;
        break;
      }
    }
    if (!replaced) held.push_back(line);
  }
}

}  // namespace quorbel
