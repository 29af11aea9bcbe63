// The Windows command line as the system hands it over: any bytes, quotes
// unbalanced, control characters, a NUL in the middle.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "fuzz_check.h"

namespace {

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

// Runs of non-blank characters: quotes can only join them, so there are
// never more arguments than runs (the first run being the program).
int Runs(std::string_view text) {
  int runs = 0;
  bool in_run = false;
  for (char c : text) {
    if (!IsBlank(c) && !in_run) ++runs;
    in_run = !IsBlank(c);
  }
  return runs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const int count = quorbel::CountCommandLineArguments(line);
  const std::string_view c_string = line.substr(0, line.find('\0'));
  FUZZ_CHECK(count >= 0);
  FUZZ_CHECK(count <= Runs(c_string));
  // Nothing after the terminator belongs to the command line.
  FUZZ_CHECK(quorbel::CountCommandLineArguments(std::string(c_string) + '\0' + "x y z") == count);
  // A plain extra argument always counts, unless the line ended inside an
  // open quote or at an empty "" that already stopped the count.
  const int more = quorbel::CountCommandLineArguments(std::string(c_string) + " extra");
  FUZZ_CHECK(more >= count);
  return 0;
}
