/*
 * Turns the lines of the letters section into RememberedLetter values and back, and keeps the file
 * and the running program in step. Recall and Revise both read through Parse, which refreshes
 * written_ and state_ for later messages and lays the unsaved lines over what the file holds. Keep
 * and Revise write the unsaved lines together with the new ones, and whatever a failed write
 * leaves behind goes back into unsaved_. CarryingProfile works on that same list, adding its lines
 * to the next write of the settings.
 */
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
  // Rounds down, not toward zero, so the time of day stays positive before 1970 too: -1 gives
  // 1969-12-31 and 23:59:59.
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
  // A mask for the loop below: a '0' takes any digit, any other character must match itself and
  // moves on to the next of the six fields.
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
  // Must come before the conversion to sys_days, which would quietly turn 2025-02-30 into 2 March.
  if (!date.ok() || fields[3] > 23 || fields[4] > 59 || fields[5] > 59) return std::nullopt;
  const sys_seconds time =
      sys_days{date} + hours{fields[3]} + minutes{fields[4]} + std::chrono::seconds{fields[5]};
  return time.time_since_epoch().count();
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// A name is written escaped when its plain form would not read back as it
// is: a line end would break the line, and a name that ends as the absent
// marker does would lose that end to it.
bool NeedsEscape(const std::string& drive) {
  return drive.find_first_of("\r\n") != std::string::npos || drive.ends_with(kAbsentClose);
}

// The escaped form starts with a backslash, which no plain name does (they
// all start with "/"); in it a backslash and three octal digits stand for a
// byte: every backslash, line end, and a last character that is a blank or
// a closing parenthesis.
constexpr char kEscape = '\\';

// The digits are always three, so a digit of the name that follows is not taken for part of the
// escape: a line feed, byte 10, gives \012.
void AppendOctal(std::string& text, unsigned char byte) {
  text.push_back(kEscape);
  text.push_back(static_cast<char>('0' + ((byte >> 6) & 7)));
  text.push_back(static_cast<char>('0' + ((byte >> 3) & 7)));
  text.push_back(static_cast<char>('0' + (byte & 7)));
}

// The leading backslash only marks the form and is no part of the name. Escaping the last
// character hides a false end marker: "/mnt/x UTC)" becomes "\/mnt/x UTC\051", which no longer
// ends as a date does.
std::string Escaped(const std::string& drive) {
  std::string text(1, kEscape);
  for (std::size_t i = 0; i < drive.size(); ++i) {
    const char c = drive[i];
    const bool last = i + 1 == drive.size();
    if (c == kEscape || c == '\r' || c == '\n' || (last && (c == ')' || IsBlank(c)))) {
      AppendOctal(text, static_cast<unsigned char>(c));
    } else {
      text.push_back(c);
    }
  }
  return text;
}

// Expects the text after the marking backslash. Gives nothing for a backslash without three octal
// digits after it.
std::optional<std::string> Unescaped(std::string_view text) {
  std::string drive;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != kEscape) {
      drive.push_back(text[i]);
      continue;
    }
    if (i + 3 >= text.size()) return std::nullopt;
    unsigned value = 0;
    for (std::size_t j = i + 1; j <= i + 3; ++j) {
      if (text[j] < '0' || text[j] > '7') return std::nullopt;
      value = value * 8 + static_cast<unsigned>(text[j] - '0');
    }
    // Three octal digits reach 511, so \400 and above name no byte.
    if (value > 0xFF) return std::nullopt;
    drive.push_back(static_cast<char>(value));
    // Together with the loop's own step this passes the backslash and its three digits.
    i += 3;
  }
  return drive;
}

// The lines as written, in a few characters: what the notes of what was
// said are kept against (FNV-1a).
std::string SectionState(const SectionLines& held) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const SectionLine& line : held) {
    // The line end goes into the hash as well, so that moving text from one line to the next
    // changes the state.
    for (const char c : line.text + "\n") {
      hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
  }
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::vector<ProfileEntry> LetterEntries(const std::vector<RememberedLetter>& lines) {
  std::vector<ProfileEntry> entries;
  for (const RememberedLetter& line : lines) {
    entries.push_back({kLettersSection, std::string(1, line.letter), FormatLetterValue(line)});
  }
  return entries;
}

}  // namespace

// Only the drive is escaped; the date follows in plain form, so that ParseLetterLine can take it
// off before it looks at the name.
std::string FormatLetterValue(const RememberedLetter& line) {
  std::string value = NeedsEscape(line.drive) ? Escaped(line.drive) : line.drive;
  if (line.absent_since) {
    value.append(kAbsentOpen).append(FormatStamp(*line.absent_since)).append(kAbsentClose);
  }
  return value;
}

// Undoes FormatLetterValue from the outside in: first the date, then the escapes, then the check
// of the name. why is set only when the line is refused.
std::optional<RememberedLetter> ParseLetterLine(std::string_view key, std::string_view value,
                                                std::string& why) {
  RememberedLetter line;
  if (key.size() != 1 || !((key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= 'a' && key[0] <= 'z'))) {
    why = "not a drive letter";
    return std::nullopt;
  }
  line.letter = static_cast<char>(key[0] >= 'a' ? key[0] - 'a' + 'A' : key[0]);
  if (value.ends_with(kAbsentClose)) {
    // The last opening counts, so a name that itself holds " (absent since " keeps it. With no
    // opening at all, the ending stays part of the name.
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
  if (value.starts_with(kEscape)) {
    std::optional<std::string> drive = Unescaped(value.substr(1));
    if (!drive) {
      why = "a backslash is not followed by three octal digits";
      return std::nullopt;
    }
    line.drive = std::move(*drive);
  } else {
    line.drive = std::string(value);
  }
  // Tested after unescaping, so both forms obey the same rule; an empty value is refused here too.
  if (!line.drive.starts_with('/')) {
    why = "names no mount point or /dev/disk link";
    return std::nullopt;
  }
  return line;
}

// notes is not owned and must stay valid while the memory uses it; null leaves said_ as the sole
// guard against repeats. profile must not be null, as it is used without a check.
SettingsLetterMemory::SettingsLetterMemory(std::unique_ptr<Profile> profile, Say say,
                                           SaidNotes* notes)
    : profile_(std::move(profile)), say_(std::move(say)), notes_(notes) {}

std::vector<RememberedLetter> SettingsLetterMemory::Parse(const SectionLines& held) {
  std::vector<RememberedLetter> lines;
  written_.clear();
  // Set before the loop, because SayOnce hands state_ to the notes while the lines are still being
  // read.
  state_ = SectionState(held);
  for (const SectionLine& held_line : held) {
    // The reason for a line without "="; ParseLetterLine overwrites it when it refuses a line.
    std::string why = "no \"=\" between a letter and a drive";
    auto line =
        held_line.has_value ? ParseLetterLine(held_line.key, held_line.value, why) : std::nullopt;
    if (line) {
      // Copied here before the next statement moves the line away.
      written_.emplace_back(*line, held_line.text);
      lines.push_back(std::move(*line));
    } else {
      SayOnce(held_line.text + ": " + why + "; line ignored");
    }
  }
  // Done after written_ is filled, so that written_ holds just what the file gave, while the
  // caller also sees the lines the file has refused so far.
  ReplaceLetterLines(lines, unsaved_);
  return lines;
}

std::vector<RememberedLetter> SettingsLetterMemory::Pending(
    const std::vector<RememberedLetter>& lines) const {
  // The older unsaved lines come first and the new ones are laid over them. unsaved_ itself is
  // left alone until the outcome of the write is known.
  std::vector<RememberedLetter> pending = unsaved_;
  ReplaceLetterLines(pending, lines);
  return pending;
}

std::vector<RememberedLetter> SettingsLetterMemory::Recall() {
  return Parse(profile_->ReadSection(kLettersSection));
}

void SettingsLetterMemory::Keep(const std::vector<RememberedLetter>& lines) {
  std::vector<RememberedLetter> pending = Pending(lines);
  // A file that refuses changes nothing else: its letters hold for this run.
  if (pending.empty() || profile_->WriteEntries(LetterEntries(pending))) {
    unsaved_.clear();
  } else {
    // pending already contains the earlier unsaved lines, so replacing the list loses none of
    // them.
    unsaved_ = std::move(pending);
  }
}

std::vector<RememberedLetter> SettingsLetterMemory::Revise(const Decide& decide) {
  std::vector<RememberedLetter> after;
  std::vector<RememberedLetter> pending;
  // after and pending are filled from inside the call, which relies on ReviseSection running
  // change once even when the write then fails.
  const bool written = profile_->ReviseSection(kLettersSection, [&](const SectionLines& held) {
    after = Parse(held);
    const std::vector<RememberedLetter> keep = decide(after);
    // The decision goes into the result whether or not the file takes it, so the caller can work
    // with it for this run.
    ReplaceLetterLines(after, keep);
    pending = Pending(keep);
    return LetterEntries(pending);
  });
  unsaved_ = written ? std::vector<RememberedLetter>{} : std::move(pending);
  return after;
}

// The settings' profile of the memory's file: the letters a failed write
// left behind go with the next write of the settings, in the same step.
class SettingsLetterMemory::CarryingProfile : public Profile {
 public:
  CarryingProfile(std::unique_ptr<Profile> inner, SettingsLetterMemory& memory)
      : inner_(std::move(inner)), memory_(memory) {}

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback) override {
    return inner_->ReadString(section, key, fallback);
  }
  SectionLines ReadSection(std::string_view section) override {
    return inner_->ReadSection(section);
  }
  std::vector<std::string> SectionNames() override { return inner_->SectionNames(); }
  bool WriteEntries(const std::vector<ProfileEntry>& entries) override {
    if (memory_.unsaved_.empty()) return inner_->WriteEntries(entries);
    // The check against the file and the write share one step of the inner profile, so another run
    // cannot give a letter away in between.
    const bool written = inner_->ReviseSection(kLettersSection, [&](const SectionLines& held) {
      std::vector<ProfileEntry> all = entries;
      for (const RememberedLetter& line : memory_.unsaved_) {
        if (!GivenElsewhere(held, line)) {
          all.push_back(LetterEntries({line}).front());
        }
      }
      return all;
    });
    // Lines passed over by GivenElsewhere are dropped as well: with E=/mnt/a unsaved and E=/mnt/b
    // in the file, the file's line stands from now on. After a failure all of them stay for
    // another try.
    if (written) memory_.unsaved_.clear();
    return written;
  }
  // The inherited version would read and write through this class as two separate calls, losing
  // the single step of the inner profile.
  bool ReviseSection(std::string_view section, const SectionChange& change) override {
    return inner_->ReviseSection(section, change);
  }
  // This and DecimalSeparator have defaults in Profile; without the overrides the class would
  // still build, but answer with an empty reason and '.'.
  std::string WriteFailureReason() const override { return inner_->WriteFailureReason(); }
  const std::string& Path() const override { return inner_->Path(); }
  char DecimalSeparator() const override { return inner_->DecimalSeparator(); }

 private:
  // The file holds the line's letter for another drive: written by another
  // run, or by hand, since this run's write failed.
  static bool GivenElsewhere(const SectionLines& held, const RememberedLetter& line) {
    for (const SectionLine& held_line : held) {
      if (!held_line.has_value) continue;
      std::string why;
      const auto there = ParseLetterLine(held_line.key, held_line.value, why);
      // The first readable line for the letter decides; later repeats are not looked at.
      if (there && there->letter == line.letter) return there->drive != line.drive;
    }
    return false;
  }

  std::unique_ptr<Profile> inner_;
  SettingsLetterMemory& memory_;
};

FileAccess SettingsLetterMemory::Carrying(FileAccess access) {
  ProfileOpener open = std::move(access.open_profile);
  access.open_profile = [this, open](const std::string& path) -> std::unique_ptr<Profile> {
    std::unique_ptr<Profile> profile = open(path);
    // Paths are compared as text, so path must be spelt just as Path() gives it for the profile to
    // be wrapped.
    if (!profile || path != profile_->Path()) return profile;
    return std::make_unique<CarryingProfile>(std::move(profile), *this);
  };
  return access;
}

void SettingsLetterMemory::Complain(const LineComplaint& complaint) {
  for (const auto& [line, text] : written_) {
    if (line == complaint.line) {
      SayOnce(text + ": " + complaint.why);
      return;
    }
  }
  // A line that was not in the last reading, such as one still unsaved, has no text from the file
  // to quote.
  SayOnce(complaint.Text());
}

void SettingsLetterMemory::SayOnce(const std::string& text) {
  // say_ is tested before the notes are asked, since SaidBefore records the text as said: with
  // nobody to hear it, later runs would stay silent about it.
  if (!said_.insert(text).second || !say_) return;
  if (notes_ != nullptr && notes_->SaidBefore(state_, text)) return;
  say_(profile_->Path() + ": [" + kLettersSection + "] " + text);
}

}  // namespace quorbel
