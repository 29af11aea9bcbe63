#include "settings/value_forms.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace quorbel {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The floating-point form: blanks, sign, digits with an optional decimal
// separator, an optional exponent, blanks. Returns the number's span without
// the blanks, or an empty view when the text is not of that form.
std::string_view FloatSpan(std::string_view text, char decimal_separator) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  const std::size_t start = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < n && IsDigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == decimal_separator) {
    ++i;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return {};
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return {};
  }
  const std::size_t end = i;
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return {};
  return text.substr(start, end - start);
}

// Whether a span of the form above is smaller than 1 in magnitude, told from
// the digits alone: out-of-range text is either below the smallest double,
// truncating to 0, or above the largest, and only the decimal exponent of
// its first significant digit sets the two apart.
bool BelowOne(std::string_view span) {
  constexpr std::int64_t kFar = 1'000'000'000;  // beyond any double, either way
  std::size_t i = 0;
  const std::size_t n = span.size();
  if (i < n && (span[i] == '+' || span[i] == '-')) ++i;
  // The value is 0.d1d2... times ten to the power of order.
  std::int64_t order = 0;
  bool significant = false;
  for (; i < n && IsDigit(span[i]); ++i) {
    significant = significant || span[i] != '0';
    if (significant && order < kFar) ++order;
  }
  if (i < n && !IsDigit(span[i]) && span[i] != 'e' && span[i] != 'E') {
    for (++i; i < n && IsDigit(span[i]); ++i) {
      if (!significant && span[i] != '0') significant = true;
      if (!significant && order > -kFar) --order;
    }
  }
  if (!significant) return true;
  if (i < n && (span[i] == 'e' || span[i] == 'E')) {
    ++i;
    const bool negative = i < n && span[i] == '-';
    if (i < n && (span[i] == '+' || span[i] == '-')) ++i;
    std::int64_t exponent = 0;
    for (; i < n && IsDigit(span[i]); ++i) {
      if (exponent < kFar) exponent = exponent * 10 + (span[i] - '0');
    }
    order += negative ? -exponent : exponent;
  }
  return order <= 0;
}

}  // namespace

std::int32_t ParseNumber(std::string_view text, std::int32_t fallback, char decimal_separator) {
  std::string_view span = FloatSpan(text, decimal_separator);
  if (span.empty()) return fallback;
  // from_chars takes no '+' and, unlike strtod, ignores the C locale, which a
  // toolkit may have switched to one with a decimal comma; it knows only '.'.
  if (span.front() == '+') span.remove_prefix(1);
  std::string number(span);
  if (decimal_separator != '.') {
    for (char& c : number) {
      if (c == decimal_separator) c = '.';
    }
  }
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range && BelowOne(number)) return 0;
  if (error != std::errc() || end != number.data() + number.size()) return fallback;
  const double whole = std::trunc(value);
  // Beyond 64 bits there is no integer to take; such a value is as good as
  // malformed.
  if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0)) return fallback;
  // Only the low 32 bits of the 64-bit integer count.
  const auto low = static_cast<std::uint32_t>(static_cast<std::int64_t>(whole));
  return static_cast<std::int32_t>(low);
}

bool ParseYesNo(std::string_view text, bool fallback) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    const std::string_view hex = text.substr(2);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    if (error != std::errc() || end != hex.data() + hex.size()) return fallback;
    return value != 0;
  }
  std::string_view decimal = text;
  // from_chars knows only '-'; a '+' is ours to take, and only alone.
  if (!decimal.empty() && decimal.front() == '+') {
    decimal.remove_prefix(1);
    if (decimal.empty() || decimal.front() == '-') return fallback;
  }
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(decimal.data(), decimal.data() + decimal.size(), value);
  if (error != std::errc() || end != decimal.data() + decimal.size()) return fallback;
  return value != 0;
}

std::string FormatNumber(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  return text;
}

}  // namespace quorbel
