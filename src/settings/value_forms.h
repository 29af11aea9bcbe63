// How the settings file spells numbers and yes/no values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorbel {

// Floating-point text read as the nearest double and truncated toward zero
// (low 32 bits of the 64-bit value), its fraction behind decimal_separator;
// fallback when empty, malformed or too large. A value too small for a
// double truncates to 0.
std::int32_t ParseNumber(std::string_view text, std::int32_t fallback,
                         char decimal_separator = '.');
// Decimal or 0x-hexadecimal integer, non-zero meaning yes; fallback otherwise.
bool ParseYesNo(std::string_view text, bool fallback);

std::string FormatNumber(std::int32_t value);
inline std::string FormatYesNo(bool value) {
  return value ? "1" : "0";
}

}  // namespace quorbel
