#include "settings/remembered_letters.h"

#include <chrono>
#include <cstdio>
#include <utility>

namespace quorbel {
namespace {

constexpr std::string_view kAbsentOpen = " (absent since ";
constexpr std::string_view kAbsentClose = " UTC)";

std::string FormatStamp(std::int64_t seconds) {
  using namespace std::chrono;
  const sys_seconds time{std::chrono::seconds{seconds}};
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

// Exactly "YYYY-MM-DD HH:MM:SS", a real date and time of day.
std::optional<std::int64_t> ParseStamp(std::string_view text) {
  constexpr std::string_view kForm = "0000-00-00 00:00:00";
  if (text.size() != kForm.size()) return std::nullopt;
  int fields[6] = {};
  int field = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (kForm[i] == '0') {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      fields[field] = fields[field] * 10 + (text[i] - '0');
    } else if (text[i] != kForm[i]) {
      return std::nullopt;
    } else {
      ++field;
    }
  }
  using namespace std::chrono;
  const year_month_day date{year{fields[0]}, month{static_cast<unsigned>(fields[1])},
                            day{static_cast<unsigned>(fields[2])}};
  if (!date.ok() || fields[3] > 23 || fields[4] > 59 || fields[5] > 59) return std::nullopt;
  const sys_seconds time =
      sys_days{date} + hours{fields[3]} + minutes{fields[4]} + std::chrono::seconds{fields[5]};
  return time.time_since_epoch().count();
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// A line holds no line end; a name that does is remembered for the run only.
bool FitsOnALine(const std::string& drive) {
  return drive.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

std::string FormatLetterValue(const RememberedLetter& line) {
  std::string value = line.drive;
  if (line.absent_since) {
    value.append(kAbsentOpen).append(FormatStamp(*line.absent_since)).append(kAbsentClose);
  }
  // Blanks at the end of a value are not read back; quotes around it keep
  // them.
  if (!value.empty() && IsBlank(value.back())) value = "\"" + value + "\"";
  return value;
}

std::optional<RememberedLetter> ParseLetterLine(std::string_view key, std::string_view value,
                                                std::string& why) {
  RememberedLetter line;
  if (key.size() != 1 || !((key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= 'a' && key[0] <= 'z'))) {
    why = "not a drive letter";
    return std::nullopt;
  }
  line.letter = static_cast<char>(key[0] >= 'a' ? key[0] - 'a' + 'A' : key[0]);
  if (value.ends_with(kAbsentClose)) {
    const std::size_t open = value.rfind(kAbsentOpen);
    if (open != std::string_view::npos) {
      const std::size_t from = open + kAbsentOpen.size();
      const auto stamp = value.substr(from, value.size() - kAbsentClose.size() - from);
      line.absent_since = ParseStamp(stamp);
      if (!line.absent_since) {
        why = "the date is not written as YYYY-MM-DD HH:MM:SS";
        return std::nullopt;
      }
      value = value.substr(0, open);
    }
  }
  if (!value.starts_with('/')) {
    why = "names no mount point or /dev/disk link";
    return std::nullopt;
  }
  line.drive = std::string(value);
  return line;
}

SettingsLetterMemory::SettingsLetterMemory(std::unique_ptr<Profile> profile, Say say)
    : profile_(std::move(profile)), say_(std::move(say)) {}

std::vector<RememberedLetter> SettingsLetterMemory::Recall() {
  std::vector<RememberedLetter> lines;
  for (const auto& [key, value] : profile_->ReadSection(kLettersSection)) {
    std::string why;
    if (auto line = ParseLetterLine(key, value, why)) {
      lines.push_back(std::move(*line));
    } else {
      Complain(key + "=" + value + ": " + why + "; line ignored");
    }
  }
  ReplaceLetterLines(lines, unsaved_);
  return lines;
}

void SettingsLetterMemory::Keep(const std::vector<RememberedLetter>& lines) {
  std::vector<RememberedLetter> pending = unsaved_;
  ReplaceLetterLines(pending, lines);
  std::vector<ProfileEntry> entries;
  std::vector<RememberedLetter> unwritable;
  for (const RememberedLetter& line : pending) {
    if (FitsOnALine(line.drive)) {
      entries.push_back({kLettersSection, std::string(1, line.letter), FormatLetterValue(line)});
    } else {
      unwritable.push_back(line);
    }
  }
  // A file that refuses changes nothing else: its letters hold for this run.
  if (entries.empty() || profile_->WriteEntries(entries)) {
    unsaved_ = std::move(unwritable);
  } else {
    unsaved_ = std::move(pending);
  }
}

void SettingsLetterMemory::Complain(const std::string& text) {
  if (!said_.insert(text).second || !say_) return;
  say_(profile_->Path() + ": [" + kLettersSection + "] " + text);
}

}  // namespace quorbel
