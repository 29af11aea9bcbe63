/*
 * Builds two texts from one finished run. The check text names the drives at a level first, as
 * WorstFirst orders them, then the run's own problems, and after a bar the figures from
 * PerformanceData. The JSON text walks the verdicts in the order given and writes a figure that is
 * absent as null. Both take the result from the outcome as handed in and do not work it out again
 * from the verdicts. Names and reasons go through OnOneLine or PerformanceLabel in the check text
 * and through JsonString in the document, since each format has its own characters to keep out.
 */
#include "drives/check_report.h"

#include <algorithm>

#include "quorbel_version.h"

namespace quorbel {
namespace {

const char* ResultWord(CheckResult result) {
  switch (result) {
    case CheckResult::kOk:
      return "OK";
    case CheckResult::kWarning:
      return "WARNING";
    case CheckResult::kCritical:
      return "CRITICAL";
    case CheckResult::kUnknown:
      break;
  }
  return "UNKNOWN";
}

// Status text keeps to its one line, and a bar in it would start the
// performance data.
std::string OnOneLine(std::string text) {
  for (char& c : text) {
    // Without the cast a signed char would make the bytes of a UTF-8 letter negative, hence below
    // the space, and blank them. One byte replaces one byte, so the length stays.
    if (static_cast<unsigned char>(c) < ' ' || c == '\x7f') c = ' ';
    if (c == '|') c = '/';
  }
  return text;
}

// The drives at a level, critical ones (errors included) before warnings,
// each group in letter order.
std::vector<const DriveVerdict*> WorstFirst(const std::vector<DriveVerdict>& verdicts) {
  // The pointers lead into the caller's vector, which must outlive this list and not grow while it
  // is in use.
  std::vector<const DriveVerdict*> alerting;
  for (const DriveVerdict& verdict : verdicts) {
    if (Alerting(verdict)) alerting.push_back(&verdict);
  }
  // The stable sort keeps the incoming order among equals, which is what leaves each group in
  // letter order. Comparing by ResultOf puts an error level with a critical drive, and relies on
  // the numeric value of critical being above that of warning.
  std::stable_sort(alerting.begin(), alerting.end(), [](const auto* a, const auto* b) {
    return static_cast<int>(ResultOf(a->state)) > static_cast<int>(ResultOf(b->state));
  });
  return alerting;
}

// A level that is off leaves its field empty between the semicolons, so the later fields keep
// their positions.
std::string Optional(const std::optional<std::uint64_t>& value) {
  return value ? std::to_string(*value) : std::string();
}

// A label as the engines quote theirs: a quote inside is doubled, and the
// characters that would end the datum or the line are left out.
std::string PerformanceLabel(const std::string& name) {
  // For example, the name a|b=c'd becomes 'a/bc''d': the bar is turned by OnOneLine, the equals
  // sign dropped and the quote doubled.
  std::string label = "'";
  for (const char c : OnOneLine(name)) {
    if (c == '=') continue;
    label += c;
    if (c == '\'') label += c;
  }
  return label + "'";
}

// The inode table's, only where the user set an inode level: a graph
// nobody asked for is noise.
std::string InodeData(const DriveVerdict& verdict, const std::string& label) {
  if (!verdict.inodes || !verdict.limits.inodes.on()) return {};
  const InodeCounts& inodes = *verdict.inodes;
  // Dividing before multiplying keeps a large table from overflowing. With 1234567 inodes and a
  // share of 90, 12345 * 90 is 1111050 and 67 * 90 / 100 is 60, together 1111110, the share
  // rounded down.
  const auto at = [&](std::int32_t share) {
    return share > 0 ? std::to_string(inodes.total / 100 * static_cast<std::uint64_t>(share) +
                                      inodes.total % 100 * static_cast<std::uint64_t>(share) / 100)
                     : std::string();
  };
  // Starts with its own space because it always follows the drive's byte figures.
  return " " + label + "=" + std::to_string(inodes.used()) + ";" +
         at(verdict.limits.inodes.warning_percent) + ";" +
         at(verdict.limits.inodes.critical_percent) + ";0;" + std::to_string(inodes.total);
}

std::string PerformanceData(const std::vector<DriveVerdict>& verdicts) {
  std::string data;
  for (const DriveVerdict& verdict : verdicts) {
    // A drive without figures gets no datum at all, since a zero would be drawn as a real reading.
    if (!verdict.bytes) continue;
    const std::uint64_t total = verdict.bytes->total;
    if (!data.empty()) data += ' ';
    if (verdict.df) {
      // On the value's own scale: the state and its data never disagree.
      data += PerformanceLabel(verdict.name) + "=" + std::to_string(verdict.df->used) + "B;" +
              Optional(DfLevelInUsedBytes(verdict.limits.warning, *verdict.df)) + ";" +
              Optional(DfLevelInUsedBytes(verdict.limits.critical, *verdict.df)) + ";0;" +
              std::to_string(verdict.df->total);
      data += InodeData(verdict, PerformanceLabel(verdict.name + ": inodes"));
      continue;
    }
    const std::string letter(1, verdict.letter);
    // With no levels set, a drive C using 5 of 10 bytes reads 'C:'=5B;;;0;10: value, warning,
    // critical, minimum, maximum.
    data += "'" + letter + ":'=" + std::to_string(verdict.bytes->used()) + "B;" +
            Optional(LevelInUsedBytes(verdict.limits.warning, total)) + ";" +
            Optional(LevelInUsedBytes(verdict.limits.critical, total)) + ";0;" +
            std::to_string(total);
    data += InodeData(verdict, "'" + letter + ": inodes'");
  }
  return data;
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

// The next code point of valid UTF-8 at text[i], its length in length; 0
// when the bytes there are not one.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  // The caller must pass an i inside the text, as the lead byte is read before any bounds check.
  // The lead fixes the length and narrows the range of the second byte; later bytes need only lie
  // in 80 to BF. E2 82 AC gives 3, while ED A0 80 gives 0 because A0 is above 9F.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  // Must come before the bytes after the lead are read: a sequence cut off at the end of the text
  // counts as invalid.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

std::string JsonNumber(const std::optional<std::uint64_t>& value) {
  return value ? std::to_string(*value) : "null";
}

// A zero means the limit is off, so it is written as null and cannot be taken for a limit of zero.
std::string JsonLevel(const LevelLimit& level) {
  return std::string("{\"used_percent\": ") +
         (level.used_percent > 0 ? std::to_string(level.used_percent) : "null") +
         ", \"free_below_bytes\": " +
         (level.free_below > 0 ? std::to_string(level.free_below) : "null") + "}";
}

std::string JsonShareOrNull(std::int32_t share) {
  return share > 0 ? std::to_string(share) : "null";
}

// The inode table's counts, null where the filesystem keeps none, and the
// inode levels.
std::string JsonInodes(const DriveVerdict& verdict) {
  // Opens with a comma: this continues the object JsonDrive has begun and cannot stand first in
  // it.
  std::string json = ",\n     \"inodes\": ";
  if (const auto& inodes = verdict.inodes) {
    json += "{\"total\": " + std::to_string(inodes->total) +
            ", \"used\": " + std::to_string(inodes->used()) +
            ", \"free\": " + std::to_string(inodes->free) +
            ", \"used_percent\": " + std::to_string(inodes->UsedPercent()) + "}";
  } else {
    json += "null";
  }
  json += ", \"inode_limits\": {\"warning\": " +
          JsonShareOrNull(verdict.limits.inodes.warning_percent) +
          ", \"critical\": " + JsonShareOrNull(verdict.limits.inodes.critical_percent) + "}";
  return json;
}

std::string JsonTextOrNull(const std::string& text) {
  return text.empty() ? "null" : JsonString(text);
}

std::string JsonDrive(const DriveVerdict& verdict) {
  const auto& bytes = verdict.bytes;
  std::optional<std::uint64_t> used;
  // A df verdict keeps in bytes->free only what the user may still use. Its used bytes therefore
  // come from df, and used plus free may stay below the total: with 100 in all, 10 free and 5 of
  // them available, 90 are used and 5 are shown free.
  if (verdict.df) {
    used = verdict.df->used;
  } else if (bytes) {
    used = bytes->used();
  }
  std::string json = "    {";
  // The name key is left out when there is none, unlike the other keys, which stay and hold null.
  if (!verdict.name.empty()) json += "\"name\": " + JsonString(verdict.name) + ", ";
  json += "\"letter\": " +
          (verdict.letter != 0 ? JsonString(std::string(1, verdict.letter)) : std::string("null"));
  json += ", \"kind\": " + JsonString(KindWord(verdict.type));
  json += ", \"path\": " + JsonTextOrNull(verdict.place.path);
  json += ", \"filesystem\": " + JsonTextOrNull(verdict.place.filesystem);
  json +=
      ",\n     \"total_bytes\": " + JsonNumber(bytes ? std::optional(bytes->total) : std::nullopt);
  json += ", \"used_bytes\": " + JsonNumber(used);
  json += ", \"free_bytes\": " + JsonNumber(bytes ? std::optional(bytes->free) : std::nullopt);
  json += ", \"used_percent\": " +
          (verdict.used_share ? std::to_string(*verdict.used_share) : std::string("null"));
  json += ",\n     \"state\": " + JsonString(StateWord(verdict.state));
  json += ", \"reason\": " + JsonTextOrNull(verdict.reason);
  json += ",\n     \"limits\": {\"warning\": " + JsonLevel(verdict.limits.warning) +
          ", \"critical\": " + JsonLevel(verdict.limits.critical) + "}";
  json += JsonInodes(verdict) + "}";
  return json;
}

}  // namespace

std::string CheckStatusText(const RunOutcome& outcome) {
  const std::vector<const DriveVerdict*> alerting = WorstFirst(outcome.verdicts);
  std::vector<std::string> parts;
  for (const DriveVerdict* verdict : alerting) parts.push_back(SummaryText(*verdict));
  for (const std::string& problem : outcome.problems) parts.push_back(problem);
  // Reached only when no drive is at a level and the run had no problems. Drives without figures
  // are not counted, so that the text claims nothing about them.
  if (parts.empty()) {
    std::size_t measured = 0;
    for (const DriveVerdict& verdict : outcome.verdicts) measured += verdict.bytes ? 1 : 0;
    parts.push_back(measured == 0   ? std::string("no drive measured")
                    : measured == 1 ? std::string("1 drive within its limits")
                                    : std::to_string(measured) + " drives within their limits");
  }
  std::string text = "QUORBEL ";
  text += ResultWord(outcome.result);
  // The joined text is cleaned before the bar is added; cleaning afterwards would turn the
  // separator into a slash.
  text += " - " + OnOneLine(Joined(parts, ", "));
  const std::string data = PerformanceData(outcome.verdicts);
  if (!data.empty()) text += " | " + data;
  text += '\n';
  for (const DriveVerdict* verdict : alerting) text += OnOneLine(AlertText(*verdict)) + '\n';
  return text;
}

std::string JsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string json = "\"";
  // The loop has no step of its own: a bad byte moves i by one, a valid code point by its length.
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8Length(text, i);
    // Moving on by a single byte picks up valid text again as early as possible. E2 82 followed by
    // a quote gives two replacement characters and then the escaped quote.
    if (length == 0) {
      json += "\\ufffd";
      ++i;
      continue;
    }
    const char c = text[i];
    if (length > 1) {
      json.append(text.substr(i, length));
    } else if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (c == '\n') {
      json += "\\n";
    } else if (c == '\r') {
      json += "\\r";
    } else if (c == '\t') {
      json += "\\t";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      // Remaining control characters need the four-digit form: 1B has the halves 1 and B and ends
      // as 001b.
      json += "\\u00";
      json += kHex[static_cast<unsigned char>(c) >> 4];
      json += kHex[static_cast<unsigned char>(c) & 0xF];
    } else {
      json += c;
    }
    i += length;
  }
  json += '"';
  return json;
}

std::string JsonReport(const RunOutcome& outcome) {
  std::string json = "{\n  \"program\": \"quorbel\", \"version\": ";
  json += JsonString(QUORBEL_VERSION_TEXT);
  json += ",\n  \"status\": " + JsonString(ResultWord(outcome.result));
  // The number is the enumerator's own value, so renumbering CheckResult changes what scripts read
  // here.
  json += ", \"exit_status\": " + std::to_string(static_cast<int>(outcome.result));
  json += ",\n  \"problems\": [";
  for (std::size_t i = 0; i < outcome.problems.size(); ++i) {
    json += (i == 0 ? "" : ", ") + JsonString(outcome.problems[i]);
  }
  json += "],\n  \"drives\": [";
  for (std::size_t i = 0; i < outcome.verdicts.size(); ++i) {
    json += (i == 0 ? "\n" : ",\n") + JsonDrive(outcome.verdicts[i]);
  }
  // With no drives the bracket closes directly and gives an empty array; otherwise it goes on a
  // line of its own.
  json += outcome.verdicts.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return json;
}

}  // namespace quorbel
