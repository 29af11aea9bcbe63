#include "settings/value_forms.h"

#include <gtest/gtest.h>

namespace quorbel {
namespace {

TEST(ParseNumber, ReadsFloatingTextTruncatedTowardZero) {
  constexpr std::int32_t kDefault = 77;
  const struct {
    const char* text;
    std::int32_t expected;
  } cases[] = {
      {"450", 450},
      {" 12.9 ", 12},
      {"-4", -4},
      {"-4.9", -4},
      {"+8", 8},
      {"9.75", 9},
      {".5", 0},
      {"5.", 5},
      {"1e3", 1000},
      {"2.5E+2", 250},
      {"0", 0},
      {"", kDefault},
      {"abc", kDefault},
      {"12abc", kDefault},
      {"\t12", kDefault},  // only blanks may surround the number
      {"1,5", kDefault},   // the decimal separator is '.'
      {"0x10", kDefault},
      {"inf", kDefault},
      {"nan", kDefault},
      {"1e", kDefault},
      {"-", kDefault},
      {"1 2", kDefault},
      // Too large for a double, or for 64 bits: the default, not an error.
      {"1e400", kDefault},
      {"1e19", kDefault},
      {"-1e19", kDefault},
      // Within 64 bits, only the low 32 bits count.
      {"4294967296", 0},
      {"4294967295", -1},
      {"2147483648", INT32_MIN},
      {"9223372036854774784", -1024},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseNumber(c.text, kDefault), c.expected) << '"' << c.text << '"';
  }
}

TEST(ParseYesNo, ReadsDecimalOrHexIntegers) {
  const struct {
    const char* text;
    bool fallback;
    bool expected;
  } cases[] = {
      {"1", false, true},    {"0", true, false},           {"-1", false, true},
      {"+0", true, false},   {"0x1", false, true},         {"0X0", true, false},
      {"0xff", false, true}, {"yes", false, false},        {"yes", true, true},
      {"1 ", false, false},  {" 1", false, false},         {"", true, true},
      {"0x", false, false},  {"1.0", false, false},        {"0x100000000", false, false},
      {"+-1", false, false}, {"2147483648", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseYesNo(c.text, c.fallback), c.expected)
        << '"' << c.text << "\" fallback " << c.fallback;
  }
}

TEST(FormatValues, WritesPlainIntegersAndDigits) {
  EXPECT_EQ(FormatNumber(450), "450");
  EXPECT_EQ(FormatNumber(-4), "-4");
  EXPECT_EQ(FormatNumber(INT32_MIN), "-2147483648");
  EXPECT_EQ(FormatYesNo(true), "1");
  EXPECT_EQ(FormatYesNo(false), "0");
}

}  // namespace
}  // namespace quorbel
