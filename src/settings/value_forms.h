// How the settings file spells numbers and yes/no values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorbel {

// Floating-point text truncated toward zero (low 32 bits of the 64-bit
// value); fallback when empty, malformed or out of range.
std::int32_t ParseNumber(std::string_view text, std::int32_t fallback);
// Decimal or 0x-hexadecimal integer, non-zero meaning yes; fallback otherwise.
bool ParseYesNo(std::string_view text, bool fallback);

std::string FormatNumber(std::int32_t value);
inline std::string FormatYesNo(bool value) {
  return value ? "1" : "0";
}

}  // namespace quorbel
