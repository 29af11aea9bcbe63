// How the limits' values are spelled in the settings file.
#include "settings/alert_limit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorbel {
namespace {

// Runs two parsers over tables of spellings, each with the value expected or nullopt for a refused
// text. ParseUsedPercent drops a fraction, so 90.9 gives 90 and 0.5 gives 0, the same as a plain
// 0. ParseFreeBelow instead refuses a fraction that leaves no whole number of bytes.
TEST(AlertLimitTest, SharesAreWholePerCentFromOneToAHundredOrZeroForOff) {
  const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases = {
      {"90", 90},
      {" 90 ", 90},
      {"90%", 90},
      {"90 %", 90},
      {"90.9", 90},
      {"9e1", 90},
      {"1", 1},
      {"100", 100},
      {"0", 0},
      {"0.5", 0},
      {"101", std::nullopt},
      {"-5", std::nullopt},
      {"abc", std::nullopt},
      {"90%%", std::nullopt},
      {"%", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, share] : cases) EXPECT_EQ(ParseUsedPercent(text), share) << text;
  // With a comma passed as the decimal separator, 90,5 reads as 90.5 and loses its fraction.
  EXPECT_EQ(ParseUsedPercent("90,5", ','), 90);
}

// 1.0001k would be 1000.1 bytes and is refused. 20000000T is 2e19, above the unsigned 64-bit
// maximum of about 1.8447e19, while 18000000T at 1.8e19 still fits.
TEST(AlertLimitTest, FloorsAreSizesInPowersOfAThousand) {
  const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases = {
      {"100G", 100'000'000'000},
      {"100 G", 100'000'000'000},
      {" 100GB ", 100'000'000'000},
      {"1.5T", 1'500'000'000'000},
      {"500M", 500'000'000},
      {"500k", 500'000},
      {"500K", 500'000},
      {"0.001k", 1},
      {"18000000T", 18'000'000'000'000'000'000u},
      {"0", 0},
      {"0G", 0},
      // A number needs its unit: 100 could be bytes, thousands or millions.
      {"100", std::nullopt},
      {"100B", std::nullopt},
      {"100m", std::nullopt},
      {"100g", std::nullopt},
      {"1.0001k", std::nullopt},
      {"-1G", std::nullopt},
      {"G", std::nullopt},
      {"1..5G", std::nullopt},
      {"1e3G", std::nullopt},
      {"20000000T", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(ParseFreeBelow(text), bytes) << text;
}

}  // namespace
}  // namespace quorbel
