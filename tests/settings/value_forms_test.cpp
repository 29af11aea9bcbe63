#include "settings/value_forms.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "settings/profile.h"
#include "settings/settings.h"
#include "support/scratch_dir.h"

namespace quorbel {
namespace {

namespace fs = std::filesystem;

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
      // Too small for a double: still a number, and it truncates to 0.
      {"1e-400", 0},
      {"-2.5e-400", 0},
      {"0.00000000000000000000000000000000000000000000000000000000001e-300", 0},
      {"1e-99999999999999999999", 0},
      {"123456e-330", 0},
      // Too large for a double, or for 64 bits: the default, not an error.
      {"1e400", kDefault},
      {"0.001e311", kDefault},
      {"1e99999999999999999999", kDefault},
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

TEST(ParseNumber, TakesTheFractionBehindTheGivenSeparator) {
  constexpr std::int32_t kDefault = 450;
  const struct {
    const char* text;
    char separator;
    std::int32_t expected;
  } cases[] = {
      {"9,75", ',', 9},
      {"600.9", ',', kDefault},
      {"-4,9", ',', -4},
      {" 1,5E2 ", ',', 150},
      {",5", ',', 0},
      {"5,", ',', 5},
      {"1,5,5", ',', kDefault},
      {"1e-400", ',', 0},
      {"600", ',', 600},
      {"9,75", '.', kDefault},
      {"12.9", '.', 12},
      {"3\xB7"
       "5",
       '\xB7', 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseNumber(c.text, kDefault, c.separator), c.expected)
        << '"' << c.text << "\" with '" << c.separator << "'";
  }
}

// What the standard library's correctly rounded reader makes of the text,
// truncated as a number in the settings is: the 64-bit integer's low 32
// bits, or the fallback beyond 64 bits.
std::int32_t ByTheLibrary(const std::string& text, std::int32_t fallback) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
  const double whole = std::trunc(value);
  if (!(whole >= -0x1p63 && whole < 0x1p63)) return fallback;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(whole)));
}

// The decimal digits of 1 - 2^-places, all `places` of them: 10^places less
// 5^places.
std::string BelowOneByHalfPower(int places) {
  std::string power(static_cast<std::size_t>(places), '0');
  power.back() = '1';
  for (int i = 0; i < places; ++i) {
    int carry = 0;
    for (auto digit = power.rbegin(); digit != power.rend(); ++digit) {
      const int product = (*digit - '0') * 5 + carry;
      *digit = static_cast<char>('0' + product % 10);
      carry = product / 10;
    }
  }
  for (char& digit : power) digit = static_cast<char>('9' - digit + '0');
  for (auto digit = power.rbegin(); digit != power.rend(); ++digit) {  // plus 1
    if (*digit != '9') {
      ++*digit;
      break;
    }
    *digit = '0';
  }
  return power;
}

// Around every place where the nearest double is a different integer than
// the text's own whole part (ties, a hair either side of them, the ends of
// 53 bits and of 64 bits) and at random, the number read is the one the
// library's reader gives.
TEST(ParseNumber, TakesTheDoubleNearestTheText) {
  constexpr std::int32_t kDefault = 77;
  std::vector<std::string> texts;
  constexpr std::uint64_t kTwo52 = std::uint64_t{1} << 52;
  constexpr std::uint64_t kTwo53 = std::uint64_t{1} << 53;
  constexpr std::uint64_t kTwo63 = std::uint64_t{1} << 63;
  const std::uint64_t wholes[] = {
      0,
      1,
      2,
      3,
      7,
      1000,
      2147483647,
      4294967296,
      kTwo52 - 1,
      kTwo52,
      kTwo52 + 1,
      kTwo53 - 2,
      kTwo53 - 1,
      kTwo53,
      kTwo53 + 1,
      kTwo53 + 2,
      kTwo53 + 3,
      (kTwo63 >> 1) + 1,
      kTwo63 - 1536,
      kTwo63 - 1024,
      kTwo63 - 513,
      kTwo63 - 512,
      kTwo63 - 511,
      kTwo63 - 1,
      kTwo63,
      kTwo63 + 1023,
      kTwo63 + 1024,
      kTwo63 + 1025,
      9999999999999999999ULL,
  };
  for (const std::uint64_t whole : wholes) {
    const std::string digits = std::to_string(whole);
    const int k = whole == 0 ? -1 : std::bit_width(whole) - 1;
    // Digits behind the point; none for the whole number alone.
    std::vector<std::string> fractions = {"", "5", "4999999999999999999999999",
                                          "5000000000000000000000001", "9999999999999999999"};
    for (int places = std::max(1, 52 - k); places <= std::max(2, 54 - k); ++places) {
      const std::string tie = BelowOneByHalfPower(places);
      std::string under = tie;
      under.back() = static_cast<char>(under.back() - 1);
      fractions.push_back(tie);
      fractions.push_back(tie + "0000000001");
      fractions.push_back(under + "9999999999");
    }
    for (const std::string& fraction : fractions) {
      for (const char* sign : {"", "-"}) {
        std::string text(sign);
        text.append(digits);
        if (!fraction.empty()) text.append(".").append(fraction);
        texts.push_back(text);
        // The same number written with the point moved by the exponent.
        std::string shifted(sign);
        shifted.append("0.").append(digits).append(fraction);
        shifted.append("e").append(std::to_string(digits.size()));
        texts.push_back(shifted);
      }
    }
  }
  std::mt19937 random(24);
  for (int i = 0; i < 3000; ++i) {
    std::string text = random() % 2 ? "-" : "";
    const auto length = 1 + random() % 25;
    const auto point = random() % (length + 1);
    for (std::uint32_t d = 0; d < length; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    if (random() % 2) text.append("e").append(std::to_string(static_cast<int>(random() % 41) - 20));
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    EXPECT_EQ(ParseNumber(text, kDefault), ByTheLibrary(text, kDefault)) << '"' << text << '"';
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

// A QUORBEL.INI as a hand or another editor left it, read through this
// system's own profile: the Windows profile calls there, our reader here.
// Both must read every form alike.
class StoredFormsTest : public ::testing::Test {
 protected:
  StoredFormsTest() : ini_(dir_.path() / "QUORBEL.INI") {}
  void Store(const std::string& bytes) {
    std::ofstream(ini_, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string Stored() const {
    std::ifstream in(ini_, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::unique_ptr<Profile> Open() const { return OpenProfile(ini_.string()); }

  testing::ScratchDir dir_;
  fs::path ini_;
};

TEST_F(StoredFormsTest, ValuesReadAsTheWindowsProfileGivesThem) {
  const struct {
    const char* file;
    std::int32_t width;
    bool cdrom;
    const char* font_name;
  } cases[] = {
      {"[Window]\r\nWidth = 600 \r\n", 600, false, "Terminal"},
      // One pair of the same quotes around the whole value goes.
      {"[Window]\r\nWidth=\"600\"\r\n", 600, false, "Terminal"},
      {"[Window]\r\nWidth=\" 600.9 \"\r\n", 600, false, "Terminal"},
      {"[Window]\r\nWidth='600'\r\n", 600, false, "Terminal"},
      {"[Window]\r\nWidth=\"600\r\n", 450, false, "Terminal"},
      {"[Window]\r\nWidth=600\"\r\n", 450, false, "Terminal"},
      {"[Window]\r\nWidth=\"600'\r\n", 450, false, "Terminal"},
      {"[Window]\r\nWidth=\"\"\r\n", 450, false, "Terminal"},
      {"[Window]\r\nWidth=\"\"600\"\"\r\n", 450, false, "Terminal"},
      {"[SetUp]\r\nScanCDROM=\"1\"\r\n", 450, true, "Terminal"},
      {"[SetUp]\r\nScanCDROM='0x1'\r\n", 450, true, "Terminal"},
      {"[SetUp]\r\nScanCDROM=\" 1\"\r\n", 450, false, "Terminal"},
      {"[Font]\r\nName=\"Courier New\"\r\n", 450, false, "Courier New"},
      {"[Font]\r\nName= \"Mono\" \r\n", 450, false, "Mono"},
      {"[Font]\r\nName=\"\r\n", 450, false, "\""},
      // Too small for a double is 0, not the default.
      {"[Window]\r\nWidth=1e-400\r\n", 0, false, "Terminal"},
      // A UTF-8 byte-order mark, as Windows editors save one, hides nothing.
      {"\xEF\xBB\xBF[Window]\r\nWidth=600\r\n", 600, false, "Terminal"},
      {"\xEF\xBB\xBF[SetUp]\r\nScanCDROM=1\r\n", 450, true, "Terminal"},
  };
  for (const auto& c : cases) {
    Store(c.file);
    const Settings settings = ReadSettings(*Open());
    EXPECT_EQ(settings.bounds.width, c.width) << c.file;
    EXPECT_EQ(settings.boxes[kBoxCdrom], c.cdrom) << c.file;
    EXPECT_EQ(settings.font.name, c.font_name) << c.file;
  }
}

TEST_F(StoredFormsTest, ByteOrderMarkStaysAndNoSectionIsAddedTwice) {
  Store("\xEF\xBB\xBF[Window]\r\nWidth=600\r\n");
  auto profile = Open();
  Settings settings = ReadSettings(*profile);
  settings.bounds.height = 300;
  WriteSettings(*profile, settings);
  const std::string stored = Stored();
  EXPECT_EQ(stored.rfind("\xEF\xBB\xBF[Window]\r\n", 0), 0u) << stored;
  EXPECT_EQ(stored.find("[Window]"), stored.rfind("[Window]")) << stored;
  EXPECT_NE(stored.find("\r\nHeight=300\r\n"), std::string::npos) << stored;
  EXPECT_EQ(ReadSettings(*Open()), settings);
}

}  // namespace
}  // namespace quorbel
