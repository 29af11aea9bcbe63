// Drive letters for one run only, for tests that build a Linux drive source
// without a settings file: the letters stay put while the test runs and are
// forgotten when it ends. Complaints go nowhere.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "drives/letter_memory.h"
#include "drives/linux/linux_drive_source.h"

namespace quorbel::testing {

class RunLetterMemory : public LetterMemory {
 public:
  std::vector<RememberedLetter> Recall() override { return lines_; }
  void Keep(const std::vector<RememberedLetter>& lines) override {
    ReplaceLetterLines(lines_, lines);
  }
  void Complain(const LineComplaint& /*complaint*/) override {}

 private:
  std::vector<RememberedLetter> lines_;
};

// Holds the memory so that it is made before the source that uses it.
struct RunLetterMemoryHolder {
  RunLetterMemory run_letters;
};

// A LinuxDriveSource over root ("/" or a fixture tree) with letters of its
// own for as long as it lives.
class RunLettersSource : private RunLetterMemoryHolder, public LinuxDriveSource {
 public:
  explicit RunLettersSource(std::string root = "/")
      : LinuxDriveSource(std::move(root), run_letters) {}
};

}  // namespace quorbel::testing
