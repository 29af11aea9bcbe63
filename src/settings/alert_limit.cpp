/*
 * Builds the limits of each drive letter from the settings file and collects lines of text about
 * what in it will not count as written. ReadAlertLimits first looks for repeated or misspelt
 * sections and keys, then reads the common section into defaults, then reads each letter's section
 * over those defaults. The level and inode readers fetch a key as text and hand it to one of the
 * two parsers; an empty result becomes a problem line and a limit of 0. All steps append to one
 * list, so the order of calls is the order of the lines.
 */
#include "settings/alert_limit.h"

#include <algorithm>
#include <limits>

#include "settings/profile_text.h"
#include "settings/value_forms.h"

namespace quorbel {
namespace {

// Neither 0 nor within 1 to 100, so ParseUsedPercent turns it into an empty result; a 0 here would
// pass for "off".
constexpr std::int32_t kUnreadable = std::numeric_limits<std::int32_t>::min();

// Bytes in one of the units, or 0 for a letter that is none.
std::uint64_t UnitBytes(char unit) {
  // Only k is taken in both cases: 500m has no unit here and is refused.
  switch (unit) {
    case 'k':
    case 'K':
      return 1000ULL;
    case 'M':
      return 1000ULL * 1000;
    case 'G':
      return 1000ULL * 1000 * 1000;
    case 'T':
      return 1000ULL * 1000 * 1000 * 1000;
    default:
      return 0;
  }
}

enum class Level { kWarning, kCritical };

struct KeyNames {
  const char* share;
  const char* floor;
};

KeyNames KeysOf(Level level) {
  return level == Level::kWarning ? KeyNames{"UsedPercent", "FreeBelow"}
                                  : KeyNames{"CriticalUsedPercent", "CriticalFreeBelow"};
}

// Builds, for example, "[Alert] UsedPercent=abc: not a share from 1 to 100; that limit is off".
std::string Problem(std::string_view section, std::string_view key, std::string_view value,
                    std::string_view expected) {
  std::string text = "[";
  text.append(section).append("] ").append(key).append("=").append(value);
  text.append(": not ").append(expected).append("; that limit is off");
  return text;
}

// Reads one level's two keys from section over what base says.
LevelLimit ReadLevel(Profile& profile, std::string_view section, Level level, LevelLimit base,
                     std::vector<std::string>& problems) {
  const KeyNames keys = KeysOf(level);
  const std::string share = profile.ReadString(section, keys.share, "");
  // A missing key and a blank one look alike here and keep base, so an inherited limit is switched
  // off by writing 0.
  if (!TrimBlanks(share).empty()) {
    const auto value = ParseUsedPercent(share, profile.DecimalSeparator());
    if (!value) problems.push_back(Problem(section, keys.share, share, "a share from 1 to 100"));
    // An unreadable value does not fall back to base: with a default of 90, UsedPercent=abc in a
    // letter's section gives 0, as the problem line says.
    base.used_percent = value.value_or(0);
  }
  const std::string floor = profile.ReadString(section, keys.floor, "");
  if (!TrimBlanks(floor).empty()) {
    const auto value = ParseFreeBelow(floor);
    if (!value) problems.push_back(Problem(section, keys.floor, floor, "a size such as 100G"));
    base.free_below = value.value_or(0);
  }
  return base;
}

// Reads one inode level's key from section over what base says.
std::int32_t ReadInodeShare(Profile& profile, std::string_view section, const char* key,
                            std::int32_t base, std::vector<std::string>& problems) {
  const std::string share = profile.ReadString(section, key, "");
  if (TrimBlanks(share).empty()) return base;
  const auto value = ParseUsedPercent(share, profile.DecimalSeparator());
  if (!value) problems.push_back(Problem(section, key, share, "a share from 1 to 100"));
  return value.value_or(0);
}

InodeLimits ReadInodeLimits(Profile& profile, std::string_view section, InodeLimits base,
                            std::vector<std::string>& problems) {
  // Braces evaluate from left to right, so a problem with the warning key is listed before one
  // with the critical key.
  return {ReadInodeShare(profile, section, kInodesWarningKey, base.warning_percent, problems),
          ReadInodeShare(profile, section, kInodesCriticalKey, base.critical_percent, problems)};
}

// ASCII letters only, whatever the locale; the bytes of other UTF-8 characters pass unchanged.
char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return Lower(x) == Lower(y); });
}

// Must name the same keys as KeysOf and the inode constants: one left out would still be read, but
// its repetition would go unreported.
constexpr std::string_view kLevelKeys[] = {"UsedPercent",         "FreeBelow",
                                           "CriticalUsedPercent", "CriticalFreeBelow",
                                           kInodesWarningKey,     kInodesCriticalKey};

// "Alert", or "Alert" and one letter and a colon: a section the limits are
// read from.
bool IsAlertSection(std::string_view name) {
  const std::string_view alert = kAlertSection;
  if (name.size() < alert.size() || !SameName(name.substr(0, alert.size()), alert)) return false;
  const std::string_view rest = name.substr(alert.size());
  if (rest.empty()) return true;
  // "alert f:" passes; "Alert F" and "Alert FF:" fail on the length.
  return rest.size() == 3 && rest[0] == ' ' && Lower(rest[1]) >= 'a' && Lower(rest[1]) <= 'z' &&
         rest[2] == ':';
}

// What the reader passes over in the limits' sections, which the user meant
// to count: a section or a key written a second time (the first holds, as
// for every setting), and a drive's section without its colon.
void SayPassedOver(Profile& profile, std::vector<std::string>& problems) {
  std::vector<std::string> seen;
  const std::string_view alert = kAlertSection;
  for (const std::string& name : profile.SectionNames()) {
    const auto earlier = std::ranges::find_if(
        seen, [&name](const std::string& other) { return SameName(other, name); });
    if (earlier != seen.end()) {
      // Repeats of unrelated sections are skipped without a word.
      if (IsAlertSection(name)) {
        problems.push_back("[" + name + "]: a second section of that name; the first one holds");
      }
      continue;
    }
    seen.push_back(name);
    if (!IsAlertSection(name)) {
      // "Alert D" and the like: a drive's section as a user may write it.
      if (name.size() > alert.size() && SameName(name.substr(0, alert.size()), alert) &&
          (name[alert.size()] == ' ' || name[alert.size()] == '\t')) {
        // "Alert D" gets here and "Alerts" does not, since a blank must follow the word.
        problems.push_back("[" + name + "]: not a section of limits (one drive's are [" +
                           std::string(alert) + " F:]); ignored");
      }
      continue;
    }
    // Points into what ReadSection returns, which the loop below keeps alive while it runs; the
    // pointers are not for use after it.
    std::vector<const SectionLine*> held;
    for (const SectionLine& line : profile.ReadSection(name)) {
      if (!line.has_value) continue;
      const bool level_key = std::ranges::any_of(
          kLevelKeys, [&line](std::string_view key) { return SameName(key, line.key); });
      if (!level_key) continue;
      const auto first = std::ranges::find_if(
          held, [&line](const SectionLine* other) { return SameName(other->key, line.key); });
      if (first == held.end()) {
        // Only the first line of a key is held, so a third one is also reported against the first.
        held.push_back(&line);
        continue;
      }
      problems.push_back("[" + name + "] " + line.text + ": " + line.key +
                         " a second time; the first, " + (*first)->text + ", holds");
    }
  }
}

}  // namespace

std::optional<std::int32_t> ParseUsedPercent(std::string_view text, char decimal_separator) {
  text = TrimBlanks(text);
  if (!text.empty() && text.back() == '%') text = TrimBlanks(text.substr(0, text.size() - 1));
  const std::int32_t value = ParseNumber(text, kUnreadable, decimal_separator);
  // Let through before the range test, which would refuse it: 0 means off.
  if (value == 0) return 0;
  if (value < kUsedPercentLimitMin || value > kUsedPercentLimitMax) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> ParseFreeBelow(std::string_view text) {
  text = TrimBlanks(text);
  // A bare 0 would otherwise be refused for want of a unit.
  if (text == "0") return 0;
  // 100GB becomes 100G, while 100B becomes 100 and is refused below, its last character being no
  // unit.
  if (!text.empty() && (text.back() == 'B' || text.back() == 'b')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  const std::uint64_t unit = UnitBytes(text.back());
  if (unit == 0) return std::nullopt;
  text = TrimBlanks(text.substr(0, text.size() - 1));
  // Whole digits, then at most as many fraction digits as the unit has
  // places, so that the value is a whole number of bytes.
  std::uint64_t whole = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (whole > std::numeric_limits<std::uint64_t>::max() / 10 / unit) return std::nullopt;
    whole = whole * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  // At least one digit must stand before the point: .5G is refused.
  if (i == 0) return std::nullopt;
  std::uint64_t bytes = whole * unit;
  if (i < text.size() && text[i] == '.') {
    // The worth of the current digit in bytes. For 1.5T it starts at 10^12, drops to 10^11 at the
    // 5 and adds 5 * 10^11, with no rounding.
    std::uint64_t place = unit;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      place /= 10;
      // k has three places: 1.234k is 1234 bytes, and a fourth digit is refused even when it is 0.
      if (place == 0) return std::nullopt;
      bytes += place * static_cast<std::uint64_t>(text[i] - '0');
    }
  }
  // Whatever is left over refuses the whole value, such as the comma in 1,5G.
  if (i != text.size()) return std::nullopt;
  return bytes;
}

AlertLimits ReadAlertLimits(Profile& profile) {
  AlertLimits result;
  SayPassedOver(profile, result.problems);
  DriveLimits defaults;
  // The defaults start from empty limits and must be complete before the loop, where each letter
  // starts from them.
  defaults.warning = ReadLevel(profile, kAlertSection, Level::kWarning, {}, result.problems);
  defaults.critical = ReadLevel(profile, kAlertSection, Level::kCritical, {}, result.problems);
  defaults.inodes = ReadInodeLimits(profile, kAlertSection, {}, result.problems);
  result.defaults = defaults;
  for (std::uint8_t index = 0; index < DriveCount; ++index) {
    // Index 5 gives "Alert F:".
    const std::string section =
        std::string(kAlertSection) + " " + static_cast<char>('A' + index) + ":";
    // Letters inherit the parsed result, not the text, so a bad value in the common section is
    // reported once and not again for each letter.
    DriveLimits& limits = result.limits[index];
    limits.warning =
        ReadLevel(profile, section, Level::kWarning, defaults.warning, result.problems);
    limits.critical =
        ReadLevel(profile, section, Level::kCritical, defaults.critical, result.problems);
    limits.inodes = ReadInodeLimits(profile, section, defaults.inodes, result.problems);
  }
#ifdef _WIN32
  // The same settings file may serve both systems; here the keys are read
  // and do nothing, and the user is told so once.
  for (const DriveLimits& limits : result.limits) {
    // A limit set only in the common section is found here too, through the letters that inherited
    // it.
    if (!limits.inodes.on()) continue;
    result.problems.push_back(std::string(kInodesWarningKey) + ", " + kInodesCriticalKey +
                              ": Windows drives have no inodes; those limits do nothing");
    break;
  }
#endif
  return result;
}

}  // namespace quorbel
