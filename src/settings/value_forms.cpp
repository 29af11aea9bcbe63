#include "settings/value_forms.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <optional>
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

// A number of the form above as its significant digits and where the point
// goes: the value is 0.d1d2... times ten to the power of point.
struct Decimal {
  bool negative = false;
  std::string digits;  // '0' to '9', no leading or trailing zeros; empty for 0
  std::int64_t point = 0;
};

Decimal ReadDecimal(std::string_view span, char decimal_separator) {
  constexpr std::int64_t kFar = 1'000'000'000;  // beyond 64 bits, either way
  Decimal number;
  std::size_t i = 0;
  const std::size_t n = span.size();
  if (i < n && (span[i] == '+' || span[i] == '-')) number.negative = span[i++] == '-';
  for (; i < n && IsDigit(span[i]); ++i) {
    if (number.digits.empty() && span[i] == '0') continue;
    number.digits.push_back(span[i]);
    if (number.point < kFar) ++number.point;
  }
  if (i < n && span[i] == decimal_separator) {
    for (++i; i < n && IsDigit(span[i]); ++i) {
      if (number.digits.empty() && span[i] == '0') {
        if (number.point > -kFar) --number.point;
        continue;
      }
      number.digits.push_back(span[i]);
    }
  }
  if (i < n && (span[i] == 'e' || span[i] == 'E')) {
    ++i;
    const bool negative = i < n && span[i] == '-';
    if (i < n && (span[i] == '+' || span[i] == '-')) ++i;
    std::int64_t exponent = 0;
    for (; i < n && IsDigit(span[i]); ++i) {
      if (exponent < kFar) exponent = exponent * 10 + (span[i] - '0');
    }
    number.point += negative ? -exponent : exponent;
  }
  while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
  return number;
}

// Whether the binary fraction of the decimal fraction 0.f1f2... begins with
// count ones; rest tells whether anything follows them.
bool BeginsWithOnes(std::string fraction, int count, bool& rest) {
  for (int bit = 0; bit < count; ++bit) {
    int carry = 0;
    for (auto digit = fraction.rbegin(); digit != fraction.rend(); ++digit) {
      const int doubled = (*digit - '0') * 2 + carry;
      *digit = static_cast<char>('0' + doubled % 10);
      carry = doubled / 10;
    }
    if (carry == 0) return false;
  }
  rest = fraction.find_first_not_of('0') != std::string::npos;
  return true;
}

// The magnitude of the double nearest the number (rounded half to even, as
// reading floating-point text does), truncated toward zero; nothing when it
// is 2^64 or more. Worked out on the digits, with no floating-point reader:
// a correctly rounded one is large code for a few settings.
std::optional<std::uint64_t> TruncatedNearestDouble(const Decimal& number) {
  if (number.digits.empty() || number.point < 0) return 0;
  if (number.point > 19) return std::nullopt;  // 10^19 and more
  const auto whole_digits = static_cast<std::size_t>(number.point);
  std::uint64_t whole = 0;
  for (std::size_t i = 0; i < whole_digits; ++i) {
    whole = whole * 10 + (i < number.digits.size() ? number.digits[i] - '0' : 0);
  }
  const std::string fraction =
      number.digits.size() > whole_digits ? number.digits.substr(whole_digits) : std::string();
  // The doubles from 2^k up are 2^(k-52) apart.
  const int k = whole == 0 ? -1 : std::bit_width(whole) - 1;
  if (k <= 52) {
    // The whole part is a double; the fraction rounds it up when it is
    // within half a step of the next integer, a tie going to the even step.
    bool rest = false;
    const bool up = BeginsWithOnes(fraction, 53 - k, rest) && (k < 52 || rest || whole % 2 == 1);
    return up ? whole + 1 : whole;
  }
  const std::uint64_t step = std::uint64_t{1} << (k - 52);
  const std::uint64_t below = whole & ~(step - 1);
  const std::uint64_t past = whole - below;
  const bool up =
      past > step / 2 || (past == step / 2 && (!fraction.empty() || (below / step) % 2 == 1));
  return up ? below + step : below;
}

}  // namespace

std::int32_t ParseNumber(std::string_view text, std::int32_t fallback, char decimal_separator) {
  const std::string_view span = FloatSpan(text, decimal_separator);
  if (span.empty()) return fallback;
  const Decimal number = ReadDecimal(span, decimal_separator);
  const std::optional<std::uint64_t> magnitude = TruncatedNearestDouble(number);
  // Beyond 64 bits there is no integer to take; such a value is as good as
  // malformed. -2^63 is the one magnitude that fits on one side only.
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  if (!magnitude || *magnitude > kLimit || (*magnitude == kLimit && !number.negative)) {
    return fallback;
  }
  // Only the low 32 bits of the 64-bit integer count.
  const std::uint64_t value = number.negative ? 0 - *magnitude : *magnitude;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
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
