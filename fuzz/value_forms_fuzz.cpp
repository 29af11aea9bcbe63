// One value of the settings file at a time: numbers and yes/no flags as a
// hand-edited file may spell them. Any text gives a number or the fallback,
// never a crash or an undefined conversion.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz_check.h"
#include "settings/value_forms.h"

namespace {

// Plain decimal integers that fit 32 bits must come back exactly.
bool IsPlainInt32(std::string_view text, std::int32_t& value) {
  if (text.empty() || text.size() > 11) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// What the library's correctly rounded reader makes of a number the settings
// took, truncated as they truncate it; nothing where it is out of its range
// (those ends are the unit tests' table).
std::optional<std::int32_t> ByTheLibrary(std::string_view text, std::int32_t fallback) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const double whole = std::trunc(value);
  if (!(whole >= -0x1p63 && whole < 0x1p63)) return fallback;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(whole)));
}

void CheckNumber(std::string_view text) {
  const std::int32_t with_zero = quorbel::ParseNumber(text, 0);
  const std::int32_t with_one = quorbel::ParseNumber(text, 1);
  // The fallback shows only when the text is refused, and then both ways.
  FUZZ_CHECK(with_zero == with_one || (with_zero == 0 && with_one == 1));
  if (with_zero == with_one) {
    const std::optional<std::int32_t> expected = ByTheLibrary(text, 0);
    FUZZ_CHECK(!expected || *expected == with_zero);
  }
  std::int32_t plain = 0;
  if (IsPlainInt32(text, plain)) FUZZ_CHECK(with_zero == plain);
  // Whatever we read, we write in a form that reads back the same.
  FUZZ_CHECK(quorbel::ParseNumber(quorbel::FormatNumber(with_zero), 1) == with_zero);
}

void CheckYesNo(std::string_view text) {
  const bool with_no = quorbel::ParseYesNo(text, false);
  const bool with_yes = quorbel::ParseYesNo(text, true);
  FUZZ_CHECK(with_no == with_yes || (!with_no && with_yes));
  FUZZ_CHECK(quorbel::ParseYesNo(quorbel::FormatYesNo(with_no), !with_no) == with_no);
  std::int32_t plain = 0;
  if (IsPlainInt32(text, plain)) FUZZ_CHECK(with_no == (plain != 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckNumber(text);
  CheckYesNo(text);
  return 0;
}
